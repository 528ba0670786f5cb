#include "ModSysSettings.h"

const QString SuiteKey = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix");
QString ProgramKey;
QString UserInfoKey;
QString FolderBaza;
QString FolderArchiwum;
QString FolderRoboczy;
QString FolderPomoc;
QString FolderPakiet;
QString FolderRaport;
QString FolderDokumenty;
QString OptPopraw2Click;
QString OptNieZamykaj;
QString OptBezMapi;
QString OptAutoRefresh;
QString FontKartoteka;
QString FontSlownik;
QString RozmiarMdi;
QString UserInfoUzytkownik;
QString UserInfoFirma;
QStringList ParNames;
QStringList ParValues;

void RegPakietKeyCreate() {}
void RegPakietKeyOpen() {}
void RegPakietKeySave() {}
QString RegParProgRead(const QString&, const QString& defaultText)
{
    return defaultText;
}
void RegParProgSave(const QString&, const QString&) {}
void RegParProgSaveAll() {}
