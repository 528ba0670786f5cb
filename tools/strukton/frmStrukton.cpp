/*
 * Builds the tool's dialog: two password fields and buttons that create a new database or upgrade
 * and repair an existing one. Each command picks a file through Desktop(), calls StruktonUtworz,
 * StruktonAktualizuj or jet::DBEngine::RepairDatabase, and ends in a message box. Failures arrive
 * as DzError and become message text. Utworz reads both password fields, while AktualizujNapraw
 * reads only the first. Unless an earlier step returns, the upgrade path always runs the repair
 * after its first upgrade attempt and repeats the upgrade when that attempt failed or the file was
 * found damaged.
 */
#include "frmStrukton.h"

#include "DialogLook.h"
#include "DzError.h"
#include "IDesktop.h"
#include "Strukton.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the save and open dialogs as FileDialogOptions::filter.
const QString Filtr = QStringLiteral("Bazy danych (*.mdb)|*.mdb|Wszystkie pliki (*.*)|*.*");

// Gives the number and description of a failure, used as the last line of error messages.
QString bladTekst(const DzError& e)
{
    return QStringLiteral("Błąd %1: %2").arg(e.number()).arg(e.description());
}

// The busy pointer while a file is worked on.
class Zajety
{
public:
    // The constructor sets the wait cursor and the destructor restores it, so any exit from the
    // enclosing scope puts the pointer back, a thrown DzError included.
    Zajety() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Zajety() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is deleted because a copy would restore the cursor a second time.
    Zajety(const Zajety&) = delete;
    Zajety& operator=(const Zajety&) = delete;
};

} // namespace

frmStrukton::frmStrukton(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStrukton"));
    setWindowTitle(QStringLiteral("Strukton bazy"));

    auto* uklad = new QVBoxLayout(this);
    auto* opis = new QLabel(QStringLiteral("Tworzy nowe bazy danych programu %1 oraz aktualizuje strukturę i "
                                           "naprawia istniejące bazy.")
                                .arg(SchemaProgramNazwa()),
                            this);
    opis->setWordWrap(true);
    uklad->addWidget(opis);

    auto* hasla = new QGroupBox(QStringLiteral("Hasło bazy"), this);
    auto* pola = new QFormLayout(hasla);
    // Only the two password fields are kept as members, because the commands read their text
    // later.
    m_haslo = new QLineEdit(hasla);
    m_haslo->setObjectName(QStringLiteral("txtHaslo"));
    m_haslo->setEchoMode(QLineEdit::Password);
    m_powtorz = new QLineEdit(hasla);
    m_powtorz->setObjectName(QStringLiteral("txtHasloPowtorz"));
    m_powtorz->setEchoMode(QLineEdit::Password);
    pola->addRow(QStringLiteral("&Hasło:"), m_haslo);
    pola->addRow(QStringLiteral("&Powtórz hasło:"), m_powtorz);
    auto* uwaga = new QLabel(QStringLiteral("Nowa baza bez hasła: zostaw oba pola puste. Baza chroniona "
                                            "hasłem: wpisz jej hasło przed aktualizacją."),
                             hasla);
    uwaga->setWordWrap(true);
    pola->addRow(uwaga);
    uklad->addWidget(hasla);

    auto* przyciski = new QHBoxLayout;
    auto* utworz = new QPushButton(QStringLiteral("&Utwórz bazę..."), this);
    utworz->setObjectName(QStringLiteral("cmdUtworz"));
    auto* aktualizuj = new QPushButton(QStringLiteral("&Aktualizuj, napraw bazę..."), this);
    aktualizuj->setObjectName(QStringLiteral("cmdAktualizuj"));
    auto* zamknij = new QPushButton(QStringLiteral("&Zamknij"), this);
    zamknij->setObjectName(QStringLiteral("cmdZamknij"));
    przyciski->addWidget(utworz);
    przyciski->addWidget(aktualizuj);
    przyciski->addStretch();
    przyciski->addWidget(zamknij);
    uklad->addLayout(przyciski);

    connect(utworz, &QPushButton::clicked, this, &frmStrukton::Utworz);
    connect(aktualizuj, &QPushButton::clicked, this, &frmStrukton::AktualizujNapraw);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::reject);

    DialogLookSet(this);
}

// Converts separators for display; for example, C:/Dane/a.mdb is shown as C:\Dane\a.mdb on
// Windows.
QString frmStrukton::nazwa(const QString& sciezka)
{
    return QDir::toNativeSeparators(sciezka);
}

void frmStrukton::Utworz()
{
    const QString haslo = m_haslo->text();
    // A mismatch stops before any file dialog. Two empty fields match and make a database without
    // a password.
    if (haslo != m_powtorz->text()) {
        Desktop().MsgBox(QStringLiteral("Hasło i jego powtórzenie różnią się. Wpisz je ponownie."),
                         Msg::OK | Msg::Exclamation, QStringLiteral("Utwórz bazę"));
        m_haslo->setFocus();
        return;
    }
    FileDialogOptions opcje;
    opcje.title = QStringLiteral("Utwórz bazę");
    opcje.fileName = QStringLiteral("Nowa baza.mdb");
    opcje.filter = Filtr;
    // An existing file is never replaced: the tool says so itself.
    opcje.confirmOverwrite = false;
    QString sciezka = Desktop().FileSave(opcje);
    // An empty path means the dialog was cancelled.
    if (sciezka.isEmpty())
        return;
    // Only a name with no suffix gets .mdb, so Nowa becomes Nowa.mdb while a.bak is kept as typed.
    if (QFileInfo(sciezka).suffix().isEmpty())
        sciezka += QStringLiteral(".mdb");
    // This runs after the suffix is added, so Nowa is refused when Nowa.mdb exists. StruktonUtworz
    // would also fail there, with error 3204.
    if (QFileInfo::exists(sciezka)) {
        Desktop().MsgBox(
            QStringLiteral("Plik %1 już istnieje. Nowa baza wymaga nazwy pliku, którego nie ma na "
                           "dysku.")
                .arg(nazwa(sciezka)),
            Msg::OK | Msg::Exclamation, QStringLiteral("Utwórz bazę"));
        return;
    }
    try {
        // The cursor object lives inside the try, so the wait cursor is already restored when the
        // error box is shown.
        Zajety zajety;
        StruktonUtworz(sciezka, SchemaWersjaProgramu, haslo);
    } catch (const DzError& e) {
        Desktop().MsgBox(
            QStringLiteral("Nie udało się utworzyć bazy danych %1.\n%2").arg(nazwa(sciezka), bladTekst(e)),
            Msg::OK | Msg::Critical, QStringLiteral("Utwórz bazę"));
        return;
    }
    // The password is mentioned only when one was given.
    Desktop().MsgBox(QStringLiteral("Utworzono bazę danych %1 (wersja struktury %2)%3.")
                         .arg(nazwa(sciezka), SchemaWersjaProgramu.tekst(),
                              haslo.isEmpty() ? QString() : QStringLiteral(", chronioną hasłem")),
                     Msg::OK | Msg::Information, QStringLiteral("Utwórz bazę"));
}

void frmStrukton::AktualizujNapraw()
{
    const QString tytul = QStringLiteral("Aktualizuj, napraw bazę");
    FileDialogOptions opcje;
    opcje.title = tytul;
    opcje.filter = Filtr;
    const QString sciezka = Desktop().FileOpen(opcje);
    if (sciezka.isEmpty())
        return;
    // Another program's file is refused untouched; a damaged one of this program goes to the repair.
    const BazaRodzaj rodzaj = StruktonBazaRodzaj(sciezka);
    const QString obca = QStringLiteral("Baza %1 nie jest bazą danych programu ") + SchemaProgramNazwa() +
                         QStringLiteral(". Nie została zmieniona.");
    // Both kinds return before the file is opened, so it is not written.
    if (rodzaj == BazaRodzaj::NieBaza || rodzaj == BazaRodzaj::Obca) {
        Desktop().MsgBox(
            (rodzaj == BazaRodzaj::NieBaza ? QStringLiteral("Plik %1 nie jest bazą danych.") : obca)
                .arg(nazwa(sciezka)),
            Msg::OK | Msg::Exclamation, tytul);
        return;
    }
    const QString haslo = m_haslo->text();
    // Both upgrade attempts use the same path and the same first-field password.
    auto aktualizuj = [&]() { return StruktonAktualizuj(sciezka, haslo); };

    std::optional<SchemaWersja> byla;
    std::optional<DzError> pierwszyBlad;
    // A damaged file of this program skips the first attempt and goes straight to the repair.
    if (rodzaj != BazaRodzaj::NaszaUszkodzona) {
        Zajety zajety;
        try {
            byla = aktualizuj();
        } catch (const DzError& e) {
            pierwszyBlad = e;
        }
    }
    // A wrong password, another program's file, or a file in use ends here with advice and no
    // repair. Any other error falls through to the repair.
    if (pierwszyBlad) {
        const long nr = pierwszyBlad->number();
        QString tekst;
        // An empty field asks for the password; a filled one says it is wrong.
        if (nr == jet::ErrWrongPassword)
            tekst = haslo.isEmpty() ? QStringLiteral("Baza %1 jest chroniona hasłem. Wpisz jej hasło w polu "
                                                     "„Hasło” i wybierz tę opcję ponownie.")
                                    : QStringLiteral("Hasło bazy %1 jest nieprawidłowe.");
        else if (nr == StruktonBladNieBazaPakietu)
            tekst = obca;
        else if (nr == jet::ErrFileInUse || nr == jet::ErrTableLocked)
            tekst =
                QStringLiteral("Baza %1 jest otwarta w innym programie. Zamknij ją tam i wybierz tę opcję "
                               "ponownie.");
        if (!tekst.isEmpty()) {
            Desktop().MsgBox(tekst.arg(nazwa(sciezka)), Msg::OK | Msg::Exclamation, tytul);
            return;
        }
    }

    // A database that could not be upgraded is repaired and upgraded once more.
    jet::RepairResult naprawa;
    try {
        Zajety zajety;
        // Reached after a successful first upgrade as well, where it serves as a check; its result
        // decides the final message.
        naprawa = jet::DBEngine::RepairDatabase(sciezka, SchemaTabeleDef());
        // The upgrade is repeated only after a failed first attempt or for a file known to be
        // damaged.
        if (pierwszyBlad || rodzaj == BazaRodzaj::NaszaUszkodzona)
            byla = aktualizuj();
    } catch (const DzError& e) {
        // The first error is reported first. The later error is added on its own line only when
        // its number differs.
        Desktop().MsgBox(QStringLiteral("Aktualizacja i naprawa bazy %1 nie powiodła się.\n%2")
                                 .arg(nazwa(sciezka), bladTekst(pierwszyBlad ? *pierwszyBlad : e)) +
                             (pierwszyBlad && pierwszyBlad->number() != e.number()
                                  ? QStringLiteral("\n") + bladTekst(e)
                                  : QString()),
                         Msg::OK | Msg::Critical, tytul);
        return;
    }
    // Rows the repair could not save and objects it left out are told, never reported as a success.
    if (!naprawa.whole()) {
        Desktop().MsgBox(
            NaprawaStratyTekst(nazwa(sciezka), naprawa),
            Msg::OK | Msg::Exclamation, tytul);
        return;
    }
    // A nullopt byla means the file had no KV row and is reported as upgraded. A found version at
    // or above the program's means the structure was already current.
    const bool aktualna = byla && *byla >= SchemaWersjaProgramu;
    // A damaged file repaired without loss is told as the program tells it, with where its original is.
    const QString stan =
        naprawa.original.isEmpty()
            ? QStringLiteral(" Bazę sprawdzono: nie jest uszkodzona.") +
                  DziennikiPrzyjeteTekst(nazwa(sciezka), naprawa.applied) +
                  DziennikiObceTekst(nazwa(sciezka), naprawa.setAside)
            : QLatin1Char(' ') +
                  NaprawaSukcesTekst(nazwa(sciezka), naprawa);
    // The message is built from the version sentence, then the repair or check state, then
    // DziennikiTekst.
    Desktop().MsgBox((aktualna ? QStringLiteral("Baza %1 ma aktualną strukturę (wersja %2).")
                               : QStringLiteral("Zaktualizowano strukturę bazy %1 do wersji %2."))
                             .arg(nazwa(sciezka), SchemaWersjaProgramu.tekst()) +
                         stan + DziennikiTekst(nazwa(sciezka)),
                     Msg::OK | Msg::Information, tytul);
}
