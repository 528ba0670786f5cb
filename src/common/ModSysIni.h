#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// INI files in the private-profile layout: "[section]" lines followed by "key=value" lines. Section and
// key names ignore letter case; spaces around names and values are dropped, and a value in matching
// quotes loses them. A file is read as UTF-8 when it is valid UTF-8, else as Windows-1250; it is written
// as UTF-8, keeping its line ends (new files get "\r\n").

// Text of a file's bytes: UTF-8 (without its byte order mark) when valid, else Windows-1250.
QString IniTextDecode(const QByteArray& bytes);

// The value of a key, or the default when the file, the section or the key is missing.
QString IniRead(const QString& fileName, const QString& section, const QString& key,
                const QString& defaultText = QString());

// True when the file holds the section.
bool IniSectionExists(const QString& fileName, const QString& section);

// Writes keys into one section in one go: a key already in the section is replaced where it stands,
// a new one is appended to the section; a missing section is appended to the file, a missing file is
// created. Line breaks inside names and values become blanks. False when the file cannot be written.
bool IniWriteSection(const QString& fileName, const QString& section,
                     const QList<QPair<QString, QString>>& values);
