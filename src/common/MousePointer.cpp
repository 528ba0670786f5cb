/*
 * Sets one pointer for the whole program through Qt's override cursor, and does nothing when no
 * GUI application is running.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// A console-only QCoreApplication makes every function here return early.
bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void MousePointerBusy()
{
    if (!haveGui())
        return;
    // Changing the top cursor instead of pushing another keeps the stack at most one level deep
    // from Busy.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void MousePointerDefault()
{
    if (!haveGui())
        return;
    // Pops every level, including any pushed outside this file.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool MousePointerIsBusy()
{
    if (!haveGui())
        return false;
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
