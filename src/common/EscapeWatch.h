#pragma once

#include <QElapsedTimer>
#include <QObject>

// Watches the Escape key while a long loop runs on the user-interface thread: pressed() lets pending events
// run at its first call and then at most every 100 ms, and tells whether Escape was pressed since the last
// call. Other keys and mouse input are held back meanwhile, so nothing else starts during the loop. While the
// loop asks the user something, the watch is paused so that the question can be answered.
class EscapeWatch : public QObject
{
    Q_OBJECT
public:
    EscapeWatch();
    ~EscapeWatch() override;

    bool pressed();

    // Stops holding input back (pause) and starts again (resume).
    void pause();
    void resume();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_timer;
    bool m_escape = false;
    bool m_watching = false;
};
