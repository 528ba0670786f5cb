#pragma once

#include "IDesktop.h"

#include <QDateTime>
#include <QString>

// Report files sent by mail: the message goes by the mail route of the settings ("Bez MAPI") to the
// desktop's mail composer, where the user checks and sends it.

// The body of a report's message.
extern const QString RapPocztaTresc;

// A new path for a file to be mailed: the name in a new folder of its own, with a unique name, inside
// the user's private temporary folder (readable by the user alone), so that two running copies never
// write the same file. Throws DzError when the folder cannot be made.
QString RapPocztaPlik(const QString& nazwa);

// Removes the folders RapPocztaPlik made that were last changed more than a day before teraz (at start);
// a folder that cannot be removed is left for the next start.
void RapPocztaSprzatnij(const QDateTime& teraz = QDateTime::currentDateTime());

// Removes the folder of the last file made for mailing in this run (at the end of the program).
void RapPocztaKoniec();

// The message shown when an addressee is not one address; "" when it is one or empty.
QString RapPocztaAdresBlad(const QString& adresat);

// Sends the file with the subject to the addressee (empty: the user fills it in) by the route: "1" a
// percent-encoded mailto link, after which the user is told where the file is, as a link cannot attach
// it; "2" and "3" the Outlook senders with the body RapPocztaTresc; any other value the mail composer.
// An addressee that is not one address throws DzError with the Polish message and sends nothing; the
// route's own failures are thrown or reported as the senders do; a mail program that fails after the call
// runs failed (see DesktopFailed). The file stays in place for the mail program.
void RapPocztaWyslij(const QString& trasa, const QString& temat, const QString& adresat, const QString& plik,
                     const DesktopFailed& failed = {});
