#include "AppInfo.h"
#include "ModSysSettings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppProductName());

    // Settings keys first: everything after reads its options from them.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    return 0;
}
