#include "DzApplication.h"

#include "ErrorShow.h"

DzApplication::DzApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DzApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorShow(QString::fromLatin1(receiver ? receiver->metaObject()->className() : "QObject") +
                  QStringLiteral(":notify"));
        return false;
    }
}
