#include "OknoAktywacja.h"

#include "ErrorShow.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

// Watches one window through an event filter and calls the handler with true or false as it gains
// or loses activation. A window inside a sub-window is followed through the sub-window's state
// changes, connected at its Show; a window shown alone is followed through its ActivationChange
// events. The handler's failures are reported and do not leave zglos.
OknoAktywacja::OknoAktywacja(QWidget* okno, std::function<void(bool)> aktywuj,
                             std::function<QString()> zrodlo)
    : m_okno(okno), m_aktywuj(std::move(aktywuj)), m_zrodlo(std::move(zrodlo))
{
    okno->installEventFilter(this);
}

bool OknoAktywacja::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == m_okno) {
        if (event->type() == QEvent::Show)
            polaczRamke();
        else if (event->type() == QEvent::ActivationChange &&
                 !qobject_cast<QMdiSubWindow*>(m_okno->parentWidget()))
            zglos(m_okno->isActiveWindow());
    }
    return QObject::eventFilter(obj, event);
}

void OknoAktywacja::zglos(bool on)
{
    try {
        m_aktywuj(on);
    } catch (...) {
        ErrorShow(m_zrodlo() + QStringLiteral(":Form_Activate"));
    }
}

void OknoAktywacja::polaczRamke()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(m_okno->parentWidget());
    // Each frame is connected only once; a window moved into another frame is connected to the new
    // one at its next Show.
    if (!sub || sub == m_ramka)
        return;
    m_ramka = sub;
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) { zglos(now.testFlag(Qt::WindowActive)); });
    // A frame that is already active when connected sends no state change, so activation is
    // reported at once.
    if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub)
        zglos(true);
}
