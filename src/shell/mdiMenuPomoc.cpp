// The Pomoc commands: the help set and the manual in the help folder, the program's web page, a question by
// e-mail and the About box (installed with the dialogs).
#include "mdiMenuKomendy.h"

#include "DzError.h"
#include "IDesktop.h"
#include "ModPrgMain.h"
#include "ModSysProgram.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

QString ustawienie(const QString& nazwa, const QString& domyslna)
{
    QString wartosc = domyslna;
    IgnoreErrors("a missing setting gives the standard address",
                 [&] { wartosc = RegRead(ProgramKey, nazwa, domyslna); });
    return wartosc.isEmpty() ? domyslna : wartosc;
}

QString folderPomocy()
{
    return QFileInfo(AppHelpFile).absolutePath();
}

const QString PodrecznikPlik = QStringLiteral("Deruroraz.pdf");

// The help check on the file that is then opened with the desktop's program for its kind.
void otworz(const QString& folder, const QString& plik, const QString& wskazowka)
{
    if (PlikOtworz(plik, folder, wskazowka))
        PlikUruchom(QDir(folder).filePath(plik), PlikOtworzTeksty(plik, folder, wskazowka));
}

QString wskazowkaPomocy()
{
    return QStringLiteral("Aby otworzyć pliki pomocy wymagana jest przeglądarka internetowa. Program do pobrania "
                          "pod adresem: ") +
           ustawienie(QStringLiteral("Adres przeglądarki"), QStringLiteral("https://www.mozilla.org/pl/firefox/")) +
           QStringLiteral(" lub z katalogu Dodatki dysku instalacyjnego programu.");
}

} // namespace

QString PomocIndeksPlik()
{
    return QStringLiteral("indeks.html");
}

void KomendyPomoc(mdiMenu&, const KomendaWlasna& own)
{
    own("mnuPomocSpis", [](mdiMenu&) {
        otworz(folderPomocy(), QFileInfo(AppHelpFile).fileName(), wskazowkaPomocy());
    });
    own("mnuPomocIndeks", [](mdiMenu&) { otworz(folderPomocy(), PomocIndeksPlik(), wskazowkaPomocy()); });
    own("mnuPomocPodrecznik", [](mdiMenu&) {
        otworz(folderPomocy(), PodrecznikPlik,
               QStringLiteral("Aby otworzyć podręcznik użytkownika wymagane jest zainstalowanie przeglądarki plików "
                              "PDF. Program do pobrania pod adresem: ") +
                   ustawienie(QStringLiteral("Adres czytnika PDF"), QStringLiteral("https://okular.kde.org/pl/")) +
                   QStringLiteral("."));
    });
    own("mnuPomocInternet", [](mdiMenu&) {
        const QUrl adres(ustawienie(QStringLiteral("Strona internetowa"), QStringLiteral("https://www.deruroraz.pl")));
        // Only a web address is opened.
        if (adres.scheme() == QLatin1String("http") || adres.scheme() == QLatin1String("https"))
            StronaOtworz(adres);
    });
    own("mnuPomocPytanie", [](mdiMenu&) { PytanieEmail(); });
}
