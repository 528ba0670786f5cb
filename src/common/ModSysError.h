#pragma once

#include "IDesktop.h"

#include <QString>

// The message file "Errormsg.txt" with the Polish explanations of error numbers, the error log
// "Error.log" and the error report sent to the program's support.

// Folder of the message file and the log: FolderPakiet, or the program's own folder when it is empty.
QString ErrorFolder();

// Full path of the message file.
QString ErrorMsgPath();

// Full path of the error log: in ErrorFolder() when the log can be written there, else in the user's
// own data folder of the program.
QString ErrorLogPath();

// Section of the message file for an error source: "DAO" for the database engine (source beginning
// "DAO", exact case), "Program" for the program's own errors, else the source itself.
QString ErrorSection(const QString& source);

// The explanation of an error number in a section of the message file (at most 3,999 characters),
// or the text naming the missing file, or the general text with the support address.
QString ErrorOpisRead(const QString& section, long number);

// Appends one error to the log under one section named by the current date and time (short formats);
// a second error of the same minute gets its own section with " (2)", " (3)", ... after the time.
// Failures are silent; false when nothing could be written.
bool ErrorLogWrite(const QString& source, const QString& number, const QString& obiekt, const QString& opis);

// Sends an error report by the mail route ("Bez MAPI"), from the texts of the error dialog: number,
// source, the explanation and the description. Every failure is left to the caller: at once thrown, a mail
// program that fails later runs failed.
void ErrorReportSend(const QString& route, const QString& number, const QString& source,
                     const QString& polski, const QString& opis, const DesktopFailed& failed = {});
