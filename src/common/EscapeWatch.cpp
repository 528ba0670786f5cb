/*
 * Installs itself as an application-wide event filter from construction until pause or
 * destruction; the filter sets a flag on Escape and swallows keys and mouse input, while pressed()
 * pumps the event queue and then hands back and clears that flag.
 */
#include "EscapeWatch.h"

#include <QCoreApplication>
#include <QKeyEvent>

EscapeWatch::EscapeWatch()
{
    resume();
}

EscapeWatch::~EscapeWatch()
{
    pause();
}

void EscapeWatch::pause()
{
    if (!m_watching)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_watching = false;
}

void EscapeWatch::resume()
{
    if (m_watching)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_watching = true;
    // An Escape pressed before a pause is forgotten.
    m_escape = false;
}

bool EscapeWatch::pressed()
{
    // An invalid timer marks the first call, so events run at once.
    if (!m_timer.isValid() || m_timer.elapsed() >= 100) {
        QCoreApplication::processEvents();
        m_timer.start();
    }
    const bool escape = m_escape;
    m_escape = false;
    return escape;
}

bool EscapeWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_escape = true;
        // Escape is swallowed too; only the flag reports it.
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
