/*
 * Makes, sends and later removes the files a report mails. RapPocztaPlik puts each file in a new
 * folder under the private temporary folder and remembers the last one. RapPocztaWyslij checks the
 * addressee and hands the file to the chosen route. RapPocztaKoniec removes the remembered folder
 * at the end of a run, and RapPocztaSprzatnij removes any such folder over a day old at start.
 * Only the last folder of a run is remembered, so earlier ones wait for a later start's cleanup.
 */
#include "RapPoczta.h"

#include "DesktopMail.h"
#include "DzError.h"
#include "IDesktop.h"
#include "ModSysFile.h"
#include "ModSysMail.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

const QString RapPocztaTresc = QStringLiteral("Poczta z załącznikiem");

namespace {

const QString Przedrostek = QStringLiteral("poczta-");
QString ostatniFolder; // of the last file made for mailing

} // namespace

QString RapPocztaPlik(const QString& nazwa)
{
    // QTemporaryDir replaces the XXXXXX with random characters, which is what keeps the folder
    // names unique.
    QTemporaryDir folder(PrivateTempFolder() + QLatin1Char('/') + Przedrostek + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        throw DzError(jet::ErrInvalidArgument,
                      QStringLiteral("Nie można utworzyć folderu na plik do wysłania: ") +
                          folder.errorString(),
                      QStringLiteral("RapPocztaPlik"));
    // The folder stays: the mail composer reads the file after this program handed it over.
    folder.setAutoRemove(false);
    ostatniFolder = folder.path();
    return QDir(folder.path()).filePath(nazwa);
}

QString RapPocztaAdresBlad(const QString& adresat)
{
    if (adresat.isEmpty() || MailAddressIsOne(adresat))
        return QString();
    QString pokaz = adresat;
    // Line breaks become spaces so the address shows on one line of the message.
    pokaz.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("Adres „%1” nie jest jednym poprawnym adresem poczty elektronicznej. Popraw adres "
                          "e-mail pracownika lub wybierz innego adresata.")
        .arg(pokaz);
}

void RapPocztaWyslij(const QString& trasa, const QString& temat, const QString& adresat, const QString& plik,
                     const DesktopFailed& failed)
{
    const QString blad = RapPocztaAdresBlad(adresat);
    if (!blad.isEmpty())
        throw DzError(jet::ErrInvalidArgument, blad, QStringLiteral("RapPocztaWyslij"));
    if (trasa == QLatin1String("2")) {
        SendOutlookMail(temat, adresat, RapPocztaTresc, QStringList{plik});
        return;
    }
    if (trasa == QLatin1String("3")) {
        SendOutlook2010Mail(temat, adresat, RapPocztaTresc, QStringList{plik}, failed);
        return;
    }
    MailMessage wiadomosc;
    if (!adresat.isEmpty())
        wiadomosc.to << adresat;
    wiadomosc.subject = temat;
    wiadomosc.attachments << plik;
    MailSend(trasa, wiadomosc, failed);
    // The note comes after MailSend returns and gives the path in native form, as the user may
    // have to attach it by hand.
    if (MailRouteIsMailto(trasa))
        Desktop().MsgBox(
            QStringLiteral("Program pocztowy otwarty odnośnikiem „mailto” może nie dołączyć pliku "
                           "do wiadomości. Plik raportu zapisano jako:\n%1\nJeśli go nie ma w "
                           "wiadomości, dołącz go ręcznie.")
                .arg(QDir::toNativeSeparators(plik)),
            Msg::OK | Msg::Information);
}

void RapPocztaSprzatnij(const QDateTime& teraz)
{
    IgnoreErrors("without the private folder there are no mail folders to remove", [&] {
        const QDir prywatny(PrivateTempFolder());
        const QFileInfoList foldery =
            prywatny.entryInfoList({Przedrostek + QLatin1Char('*')},
                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo& f : foldery)
            if (f.lastModified() < teraz.addDays(-1) && !QDir(f.absoluteFilePath()).removeRecursively())
                ErrIgnore("a mail folder that cannot be removed now is tried again at the next start");
    });
}

void RapPocztaKoniec()
{
    if (!ostatniFolder.isEmpty() && !QDir(ostatniFolder).removeRecursively())
        ErrIgnore("the folder of the last send is removed at a later start, once it is a day old");
    // Cleared even when removal failed, so a second call does nothing.
    ostatniFolder.clear();
}
