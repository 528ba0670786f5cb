#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// Tells a window when it becomes active or stops being active: inside the main window's frame by the
// frame's state, shown alone by the window's own activation. Failures of the handler are reported under
// the source's text + ":Form_Activate". The window holds it as a member, so that it stops before the
// window's own part is destroyed.
class OknoAktywacja : public QObject
{
public:
    OknoAktywacja(QWidget* okno, std::function<void(bool)> aktywuj, std::function<QString()> zrodlo);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void zglos(bool on);
    void polaczRamke();

    QWidget* m_okno;
    std::function<void(bool)> m_aktywuj;
    std::function<QString()> m_zrodlo;
    QPointer<QWidget> m_ramka; // the frame around the window, once connected
};
