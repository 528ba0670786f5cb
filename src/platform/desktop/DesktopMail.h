#pragma once

#include "IDesktop.h"

// Mail routes of the "Bez MAPI" setting: "1" opens a mailto link with the desktop's handler, any other
// value hands the message to the mail composer (xdg-email).

// The message of a mail that no mail program took: the desktop has none set.
QString MailComposerMissingText();

// The route "1".
bool MailRouteIsMailto(const QString& route);

// Sends a message by the route through Desktop(). Every attachment must be an existing file: a missing
// one throws DzError 53 naming it and nothing is sent. A route that cannot start throws DzError
// ErrNoMailComposer; one that starts and then finds no mail program runs failed with that error.
void MailSend(const QString& route, const MailMessage& message, const DesktopFailed& failed = {});

// "mailto:" link of a message: recipients, subject, body and each attachment as a file URL, every part
// percent-encoded (UTF-8), so that no text of the message can add a recipient or a field.
QUrl MailtoUrl(const MailMessage& message);

// Arguments of xdg-email for a message: recipients after "--to" (so that none is read as an option),
// subject, body and one "--attach" per file; empty texts are left out.
QStringList XdgEmailArguments(const MailMessage& message);

// True when the text is exactly one plain address "name@domain": no display name, no second address, no
// spaces or line breaks and none of the characters that start a field or a parameter of a link.
bool MailAddressIsOne(const QString& address);
