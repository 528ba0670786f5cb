#pragma once

#include <QElapsedTimer>
#include <QObject>

// Watches the Escape key while a long loop runs on the user-interface thread: pressed() lets pending events
// run now and then (at most every 100 ms) and tells whether Escape was pressed since the last call. Other
// keys and mouse input are held back meanwhile, so nothing else starts during the loop.
class EscapeWatch : public QObject
{
    Q_OBJECT
public:
    EscapeWatch();
    ~EscapeWatch() override;

    bool pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_timer;
    bool m_escape = false;
};
