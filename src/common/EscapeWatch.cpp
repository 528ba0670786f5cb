#include "EscapeWatch.h"

#include <QCoreApplication>
#include <QKeyEvent>

EscapeWatch::EscapeWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_timer.start();
}

EscapeWatch::~EscapeWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool EscapeWatch::pressed()
{
    if (m_timer.elapsed() >= 100) {
        QCoreApplication::processEvents();
        m_timer.restart();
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
