/*
 * Sends a mail by one of two routes: route "1" opens a mailto link through the desktop's handler,
 * anything else hands xdg-email arguments to the mail composer. Attachments are checked before
 * either route starts. The link and the argument list are built here from the same message, and a
 * separate check tells whether a text is exactly one plain address.
 */
#include "DesktopMail.h"

#include "DzError.h"

#include <QFileInfo>
#include <QRegularExpression>

QString MailComposerMissingText()
{
    return QStringLiteral("Nie można otworzyć programu pocztowego: na tym komputerze nie ma programu poczty "
                          "elektronicznej ustawionego jako domyślny. Zainstaluj program pocztowy lub ustaw go jako "
                          "domyślny i spróbuj ponownie.");
}

bool MailRouteIsMailto(const QString& route)
{
    return route == QLatin1String("1");
}

void MailSend(const QString& route, const MailMessage& message, const DesktopFailed& failed)
{
    // Checked first, so a missing file throws before any helper starts.
    for (const QString& path : message.attachments) {
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile() || !file.isReadable())
            throw DzError(53, QStringLiteral("Nie znaleziono pliku: %1").arg(path));
    }
    if (MailRouteIsMailto(route)) {
        // Nothing took the link: there is no mail program.
        const DesktopFailed bezPoczty = [failed] {
            DesktopFailedRun(failed, ErrNoMailComposer, MailComposerMissingText());
        };
        // MailtoUrl gives an invalid URL when strict parsing fails, and OpenUrl then returns
        // false, so this throws.
        if (!Desktop().OpenUrl(MailtoUrl(message), bezPoczty))
            throw DzError(ErrNoMailComposer, MailComposerMissingText());
        return;
    }
    Desktop().ComposeMail(message, failed);
}

QUrl MailtoUrl(const MailMessage& message)
{
    QByteArray link = "mailto:";
    QByteArrayList recipients;
    for (const QString& to : message.to)
        recipients << QUrl::toPercentEncoding(to, "@");
    link += recipients.join(',');

    QByteArrayList fields;
    auto add = [&fields](const char* name, const QString& value) {
        fields << QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    if (!message.subject.isEmpty())
        add("subject", message.subject);
    if (!message.body.isEmpty())
        add("body", message.body);
    for (const QString& path : message.attachments)
        add("attachment",
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
    if (!fields.isEmpty())
        link += '?' + fields.join('&');
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QStringList XdgEmailArguments(const MailMessage& message)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& to : message.to) {
        // Empty recipients are skipped, as an empty value after "--to" would be.
        if (!to.isEmpty())
            args << QStringLiteral("--to") << to;
    }
    // xdg-email refuses an empty text after its option.
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& path : message.attachments)
        args << QStringLiteral("--attach") << path;
    return args;
}

bool MailAddressIsOne(const QString& address)
{
    // Local part of letters, digits and . _ + ' -; domain labels start and end with a letter or
    // digit, hyphens only inside. \z rejects a trailing newline, which $ would allow.
    static const QRegularExpression one(
        QStringLiteral("^[\\p{L}\\p{N}._+'-]+@[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?"
                       "(?:\\.[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?)*\\z"),
        QRegularExpression::UseUnicodePropertiesOption);
    // At most 254 characters; "a@-b.pl" fails on the label that starts with a hyphen.
    return address.size() <= 254 && one.match(address).hasMatch();
}
