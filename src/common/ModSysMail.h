#pragma once

#include "IDesktop.h"

#include <QString>
#include <QStringList>

// Mail handed to the desktop's mail composer, where the user checks and sends it (mail routes "2" and
// "3" of "Bez MAPI"). Nothing is sent by the program itself.

// Attachments given as one text: one path, or paths each followed by ";". Empty parts are dropped;
// the text after the last ";" is a path too.
QStringList MailAttachmentsSplit(const QString& attachments);

// Opens the mail. Without a mail composer (also one that fails after the call) shows "Program nie może
// wysłać ..." titled "Błąd nr " and the error number; any other failure (a missing attachment) is
// reported under "SendOutlookMail" and no mail is opened.
void SendOutlookMail(const QString& subject, const QString& recipient, const QString& body,
                     const QString& attachments = QString());
void SendOutlookMail(const QString& subject, const QString& recipient, const QString& body,
                     const QStringList& attachments);

// Opens the mail; a recipient without "@" is left empty for the user to fill in. Without a mail
// composer throws DzError to the caller (a composer that fails after the call runs failed with it); any
// other failure is reported under "SendOutlook2010Mail".
void SendOutlook2010Mail(const QString& subject, const QString& recipient, const QString& body,
                         const QString& attachments = QString(), const DesktopFailed& failed = {});
void SendOutlook2010Mail(const QString& subject, const QString& recipient, const QString& body,
                         const QStringList& attachments, const DesktopFailed& failed = {});
