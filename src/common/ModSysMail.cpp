/*
 * Sends mail through MailSend on a fixed route, with a MailMessage built from the subject,
 * recipient, body and attachment paths. Both senders give MailSend a failure callback that
 * rethrows the current exception to sort it, so the callback may run only inside a catch block:
 * either here, when MailSend throws at once, or when the composer fails later. SendOutlookMail
 * reports every failure itself, while SendOutlook2010Mail hands a missing composer back to its
 * caller.
 */
#include "ModSysMail.h"

#include "DesktopMail.h"
#include "DzError.h"
#include "ErrorShow.h"

namespace {

const QString OutlookRoute = QStringLiteral("2");

MailMessage message(const QString& subject, const QString& recipient, const QString& body,
                    const QStringList& attachments)
{
    MailMessage mail;
    // An empty recipient leaves the To list empty.
    if (!recipient.isEmpty())
        mail.to << recipient;
    mail.subject = subject;
    mail.body = body;
    mail.attachments = attachments;
    return mail;
}

} // namespace

QStringList MailAttachmentsSplit(const QString& attachments)
{
    QStringList paths;
    for (const QString& part : attachments.split(QLatin1Char(';'))) {
        // Blank parts are dropped, but kept parts are not trimmed: "a.pdf;; c.doc" gives "a.pdf"
        // and " c.doc" with its leading blank.
        if (!part.trimmed().isEmpty())
            paths << part;
    }
    return paths;
}

void SendOutlookMail(const QString& subject, const QString& recipient, const QString& body,
                     const QString& attachments)
{
    SendOutlookMail(subject, recipient, body, MailAttachmentsSplit(attachments));
}

void SendOutlookMail(const QString& subject, const QString& recipient, const QString& body,
                     const QStringList& attachments)
{
    // Inside a catch block: at once or when the composer fails later.
    const DesktopFailed blad = [] {
        try {
            // Rethrows the exception being handled so that its type and number can be tested.
            throw;
        } catch (const DzError& e) {
            // A missing composer gets a message box sending the user to the program settings; any
            // other error goes to ErrorShow.
            if (e.number() == ErrNoMailComposer) {
                Desktop().MsgBox(
                    QStringLiteral("Program nie może wysłać pocztę elektroniczną stosując aplikację MS "
                                   "Outlook. Zmień ustawienia programu: menu Narzędzia, polecenie "
                                   "Parametry programu, zakładka Aplikacja i spróbuj ponownie."),
                    Msg::OK | Msg::Critical, QStringLiteral("Błąd nr %1").arg(e.number()));
                return;
            }
            ErrorShow(QStringLiteral("SendOutlookMail"));
        } catch (...) {
            ErrorShow(QStringLiteral("SendOutlookMail"));
        }
    };
    try {
        MailSend(OutlookRoute, message(subject, recipient, body, attachments), blad);
    } catch (...) {
        blad();
    }
}

void SendOutlook2010Mail(const QString& subject, const QString& recipient, const QString& body,
                         const QString& attachments, const DesktopFailed& failed)
{
    SendOutlook2010Mail(subject, recipient, body, MailAttachmentsSplit(attachments), failed);
}

void SendOutlook2010Mail(const QString& subject, const QString& recipient, const QString& body,
                         const QStringList& attachments, const DesktopFailed& failed)
{
    // A recipient that is no address stays for the user to fill in.
    const QString to = recipient.contains(QLatin1Char('@')) ? recipient : QString();
    // Inside a catch block. A missing composer goes to the caller: at once thrown on, later to failed.
    const auto blad = [](const DesktopFailed& pozniej) {
        try {
            throw;
        } catch (const DzError& e) {
            if (e.number() != ErrNoMailComposer) {
                ErrorShow(QStringLiteral("SendOutlook2010Mail"));
                return;
            }
            // From the later callback a missing composer goes to failed, and is rethrown there as
            // well when failed is empty.
            if (!pozniej)
                throw;
            pozniej();
        } catch (...) {
            ErrorShow(QStringLiteral("SendOutlook2010Mail"));
        }
    };
    try {
        // failed is captured by value, so the later callback still has it after this call returns.
        MailSend(OutlookRoute, message(subject, to, body, attachments), [blad, failed] { blad(failed); });
    } catch (...) {
        // The empty callback makes a missing composer thrown at once go on to the caller.
        blad({});
    }
}
