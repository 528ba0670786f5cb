#pragma once

#include "jet/dao/Database.h"

#include <QByteArray>
#include <QString>

// Paths and files.

// Splits a full path at its last separator ("/", and "\" where it is the platform's separator): folder
// is the text before it, file the text after it; without a separator folder is "" and file the whole path.
void PathSplit(const QString& path, QString& folder, QString& file);

// Makes sure the folder exists, creating every missing folder on its path from the top down. True when
// the folder exists at the end; a path whose top folder does not exist either (a relative path, a missing
// drive) creates nothing and gives False. Failures are reported under "CreateFolderAll" and give False.
bool CreateFolderAll(const QString& path);

// The company logo of the database (`dbfir`.`Logo`, the bytes of a picture file) written to a new file
// with a unique name in the user's private temporary folder; path gets its full name. No row, a Null or
// empty logo: path stays empty and nothing is written. The file holds exactly the stored bytes; the file
// of the previous call is removed. A failure empties path and is reported under "LogoRead".
void LogoRead(const jet::Database& database, QString& path);

// The same logo handed over in memory: True with the bytes, False (bytes empty) when there is none.
// A failure is reported under "LogoRead" and gives False.
bool LogoReadBytes(const jet::Database& database, QByteArray& bytes);

// The user's private folder for temporary files of the program (created, readable by the user alone).
QString PrivateTempFolder();
