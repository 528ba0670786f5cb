#include "DzApplication.h"

#include "DzLocale.h"
#include "ErrorShow.h"

DzApplication::DzApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // QApplication has just taken the system's locale for the C library.
    DzLocaleSet();
}

bool DzApplication::notify(QObject* receiver, QEvent* event)
{
    // Taken before the handler runs: a handler may delete its receiver before it throws.
    const QMetaObject* klasa = receiver ? receiver->metaObject() : nullptr;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorShow(QString::fromLatin1(klasa ? klasa->className() : "QObject") + QStringLiteral(":notify"));
        return false;
    }
}
