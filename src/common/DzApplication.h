#pragma once

#include <QApplication>

// The program's application object: no error leaves an event handler. An error that reaches the event
// loop is reported through ErrorShow (under the receiver's class name) and the event counts as not
// handled; the program goes on. It sets the process's locale (DzLocaleSet): files never depend on the
// system's, the user sees Polish numbers and dates.
class DzApplication : public QApplication
{
public:
    DzApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
