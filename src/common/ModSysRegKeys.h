#pragma once

#include <QString>

// Keys of the known databases ("Bazy danych"), printers ("Drukarki") and reports ("Raporty") under the
// suite key. Every name here is one key, whatever characters it holds.

// Paths of the keys of one known database, one printer and paper, one report.
QString RegBaseKeyPath(const QString& baseName);
QString RegPrintKeyPath(const QString& printer, const QString& paper);
QString RegReportKeyPath(const QString& report);

// Creates the database's key and writes "Folder" = path and the maintenance defaults.
void RegBaseKeySave(const QString& baseName, const QString& filePath);

// Moves a known database's settings to a new name: new key with "Folder" = path, the maintenance and
// replica values carried over (the dates and the daily-copy switch when they are set), the old key
// deleted. All or nothing.
void RegBaseKeyRename(const QString& oldName, const QString& newName, const QString& filePath);

// Printer margins in millimetres and the "Standard" switch; what a missing value reads as.
inline constexpr qint16 RegPrintStandardDomyslny = 1;
inline constexpr qint16 RegPrintGornyDomyslny = 15;
inline constexpr qint16 RegPrintDolnyDomyslny = 15;
inline constexpr qint16 RegPrintLewyDomyslny = 20;
void RegPrintKeySave(const QString& printer, const QString& paper, qint16 standard, qint16 top, qint16 bottom,
                     qint16 left);
// Reads them with the defaults above; true when the key existed before the call.
bool RegPrintKeyRead(const QString& printer, const QString& paper, qint16& standard, qint16& top,
                     qint16& bottom, qint16& left);

// Remembered choices of a print or export window.
void RepReportKeySave(const QString& report, const QString& valueName, const QString& text);
QString RegReportKeyRead(const QString& report, const QString& valueName);
