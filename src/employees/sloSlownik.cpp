/*
 * One dialog class serves five small dictionaries, each described by a SlownikKonfig: window name,
 * table, key field, menu command, labels and the tables whose columns hold its keys. A list on the
 * left picks an entry, and a frame on the right shows it. Odczyt loads the selected row into the
 * frame, Nowy clears the frame for a new entry, and typing enables Zapisz. Zapisz and Usun write
 * through BazaDatabase, then refresh the list and every combo bound to the same dictionary tag.
 * The dialog's state lives in two places: the frame title ("Nowy wpis" for a new entry) and
 * whether Zapisz is enabled (unsaved edits). Only the units dictionary has a typed text key; for
 * the others the key box is read-only and no key is written.
 */
#include "sloSlownik.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "ModPrgFun.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysPola.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "VorList.h"
#include "desktop/IDesktop.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Wlasciwosci = QStringLiteral("Właściwości");
const QString NowyWpis = QStringLiteral("Nowy wpis");
const QString Zmienione = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");

// The tag is the table name in upper case, so "swgpc" becomes "SWGPC", the same dictionary name
// the employee list gives its group combo.
SlownikKonfig konfig(const char* okno, const QString& tytul, const char* tabela, const char* klucz,
                     const char* komenda, const QString& etKlucza, const QString& etNazwy,
                     QList<SlownikUzycie> uzycia)
{
    SlownikKonfig k;
    k.okno = QLatin1String(okno);
    k.tytul = tytul;
    k.tabela = QLatin1String(tabela);
    k.klucz = QLatin1String(klucz);
    k.tag = k.tabela.toUpper();
    k.komenda = QLatin1String(komenda);
    k.etykietaKlucza = etKlucza;
    k.etykietaNazwy = etNazwy;
    k.uzycia = std::move(uzycia);
    return k;
}

// Each usage names a table, a column and a description, and Usun counts rows there before
// deleting. Departments also get an e-mail field; units get a text key.
QList<SlownikKonfig> zbudujKonfigi()
{
    const QString pracownicy = QStringLiteral("pracowników");
    const QString przedmioty = QStringLiteral("przedmiotów");
    const QString rejestry = QStringLiteral("rejestrów");
    const QString uzytkownicy = QStringLiteral("użytkowników programu");
    QList<SlownikKonfig> l;
    l << konfig("sloSWGPC", QStringLiteral("Grupy pracowników"), "swgpc", "Indgpc", "mnuSloGrupyPra",
                QStringLiteral("Numer grupy"), QStringLiteral("Nazwa grupy pracowników"),
                {{QStringLiteral("swpra"), QStringLiteral("Indgpc"), pracownicy}});
    SlownikKonfig kom =
        konfig("sloSWKOM", QStringLiteral("Działy firmy (komórki organizacyjne)"), "swkom", "Indkom",
               "mnuSloDzialy", QStringLiteral("Numer"), QStringLiteral("Nazwa działu firmy"),
               {{QStringLiteral("swpra"), QStringLiteral("Indkom"), pracownicy},
                {QStringLiteral("dboso"), QStringLiteral("Indkom"), uzytkownicy}});
    kom.email = true;
    l << kom;
    SlownikKonfig jed =
        konfig("sloSWJED", QStringLiteral("Jednostki miary"), "swjed", "Indjed", "mnuSloJednostki",
               QStringLiteral("Symbol jednostki"), QStringLiteral("Nazwa jednostki miary"),
               {{QStringLiteral("kvkar"), QStringLiteral("Indjed"), przedmioty},
                {QStringLiteral("swrkv"), QStringLiteral("Startjed"), rejestry}});
    jed.kluczTekstowy = true;
    l << jed;
    l << konfig("sloSWGKV", QStringLiteral("Grupy przedmiotów"), "swgkv", "Indgkv", "mnuSloGrupyPrzed",
                QStringLiteral("Numer grupy"), QStringLiteral("Nazwa grupy przedmiotów"),
                {{QStringLiteral("kvkar"), QStringLiteral("Indgkv"), przedmioty},
                 {QStringLiteral("swrkv"), QStringLiteral("Startgkv"), rejestry}});
    l << konfig("sloSWSKV", QStringLiteral("Stany przedmiotów"), "swskv", "Indskv", "mnuSloStanyPrzed",
                QStringLiteral("Numer grupy"), QStringLiteral("Nazwa stanu elementu wyposażenia"),
                {{QStringLiteral("kvkar"), QStringLiteral("Indskv"), przedmioty},
                 {QStringLiteral("swrkv"), QStringLiteral("Startskv"), rejestry}});
    return l;
}

} // namespace

const QList<SlownikKonfig>& SlownikKonfigi()
{
    // Built once on first use and kept for the life of the program, so pointers returned by
    // SlownikKonfigDla stay valid.
    static const QList<SlownikKonfig> konfigi = zbudujKonfigi();
    return konfigi;
}

const SlownikKonfig* SlownikKonfigDla(const QString& okno)
{
    // Linear search by window name; an unknown name gives nullptr.
    for (const SlownikKonfig& k : SlownikKonfigi())
        if (k.okno == okno)
            return &k;
    return nullptr;
}

sloSlownik::sloSlownik(const SlownikKonfig& konfig, QWidget* parent) : QDialog(parent), m_k(konfig)
{
    setObjectName(m_k.okno);
    setWindowTitle(m_k.tytul);
    zbuduj();
    DialogLookSet(this);
    // The widgets must exist before Ladowanie binds the fields and fills the list.
    Ladowanie();
}

sloSlownik::~sloSlownik() = default;

void sloSlownik::zbuduj()
{
    m_lista = new VorList(this);
    m_lista->setObjectName(QStringLiteral("lst") + m_k.tag);
    m_lista->SetSlownik(m_k.tag);
    // Units list "symbol, tab, name" ordered by symbol. The others list key and name ordered by
    // name, for example SELECT indgpc, nazwa FROM swgpc ORDER BY nazwa.
    m_lista->SetSql(
        m_k.kluczTekstowy
            ? QStringLiteral("SELECT indjed, indjed & Chr(9) & nazwa FROM swjed ORDER BY indjed")
            : QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(m_k.klucz.toLower(), m_k.tabela));

    m_fra = new QGroupBox(Wlasciwosci, this);
    m_fra->setObjectName(QStringLiteral("fraWlas"));
    auto* ramka = new QVBoxLayout(m_fra);
    ramka->addWidget(new QLabel(m_k.etykietaKlucza, m_fra));
    auto* wiersz = new QHBoxLayout;
    m_txtKlucz = new QLineEdit(m_fra);
    m_txtKlucz->setObjectName(QStringLiteral("txt") + m_k.klucz);
    wiersz->addWidget(m_txtKlucz);
    // A numeric key is never typed, so its box is read-only and labelled as automatic.
    if (!m_k.kluczTekstowy) {
        m_txtKlucz->setReadOnly(true);
        m_labAuto = new QLabel(QStringLiteral("(Nadawany automatycznie)"), m_fra);
        wiersz->addWidget(m_labAuto);
    }
    ramka->addLayout(wiersz);
    ramka->addWidget(new QLabel(m_k.etykietaNazwy, m_fra));
    m_txtNazwa = new QLineEdit(m_fra);
    m_txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    ramka->addWidget(m_txtNazwa);
    if (m_k.email) {
        ramka->addWidget(new QLabel(QStringLiteral("Adres elektroniczny (E-Mail)"), m_fra));
        m_txtMail = new QLineEdit(m_fra);
        m_txtMail->setObjectName(QStringLiteral("txtMail"));
        ramka->addWidget(m_txtMail);
    }
    ramka->addStretch();

    auto* gora = new QHBoxLayout;
    gora->addWidget(m_lista, 1);
    gora->addWidget(m_fra, 1);
    const auto przycisk = [this](const char* nazwa, const QString& tekst) {
        auto* b = new QPushButton(tekst, this);
        b->setObjectName(QLatin1String(nazwa));
        // Auto-default is off, so Enter in a text box does not press a button.
        b->setAutoDefault(false);
        return b;
    };
    m_cmdNowy = przycisk("cmdNowy", QStringLiteral("&Nowy"));
    m_cmdUsun = przycisk("cmdUsun", QStringLiteral("&Usuń"));
    m_cmdZapisz = przycisk("cmdZapisz", QStringLiteral("&Zapisz"));
    m_cmdAnuluj = przycisk("cmdAnuluj", QStringLiteral("Anuluj"));
    m_cmdZamknij = przycisk("cmdZamknij", QStringLiteral("Z&amknij"));
    // Delete and save start disabled; Odczyt enables delete once an entry is shown, and typing
    // enables save.
    m_cmdUsun->setEnabled(false);
    m_cmdZapisz->setEnabled(false);
    auto* dol = new QHBoxLayout;
    for (QPushButton* b : {m_cmdNowy, m_cmdUsun, m_cmdZapisz, m_cmdAnuluj, m_cmdZamknij})
        dol->addWidget(b);
    auto* calosc = new QVBoxLayout(this);
    calosc->addLayout(gora, 1);
    calosc->addLayout(dol);

    connect(m_cmdNowy, &QPushButton::clicked, this, &sloSlownik::Nowy);
    connect(m_cmdZapisz, &QPushButton::clicked, this, [this] { Zapisz(); });
    connect(m_cmdUsun, &QPushButton::clicked, this, &sloSlownik::Usun);
    connect(m_cmdAnuluj, &QPushButton::clicked, this, &sloSlownik::reject);
    connect(m_cmdZamknij, &QPushButton::clicked, this, &sloSlownik::close);
    connect(m_lista, &VorList::SelectionChanged, this, &sloSlownik::WyborZmiana);
    // The mail box is null unless the dictionary has e-mail. textEdited fires only on user typing,
    // not on setText, so Odczyt's loading never marks the entry as changed.
    for (QLineEdit* e : {m_txtKlucz, m_txtNazwa, m_txtMail})
        if (e)
            connect(e, &QLineEdit::textEdited, this, &sloSlownik::Zmiana);
}

// The user may only view when UprCheck says so or the dictionary's menu command is not allowed.
bool sloSlownik::tylkoPodglad() const
{
    // Whichever way the window was opened, the user's level decides as it does for the menu command.
    return UprCheck(QString(), 0) || !MenuUprawnieniaDozwolone(m_k.komenda);
}

bool sloSlownik::nowyWpis() const
{
    // Whether the entry is new is read from the frame title: Nowy sets "Nowy wpis" and Odczyt
    // restores "Właściwości".
    return m_fra->title() == NowyWpis;
}

// The key is typed by the config: text for units, otherwise the trimmed text as a number. " 12 "
// gives 12, and text that is not a number gives 0.
jet::Value sloSlownik::kluczWartosc(const QVariant& klucz) const
{
    if (m_k.kluczTekstowy)
        return jet::Value(klucz.toString());
    return jet::Value(static_cast<qint32>(klucz.toString().trimmed().toInt()));
}

void sloSlownik::Ladowanie()
{
    MousePointerBusy();
    try {
        ControlEnable(m_txtKlucz, false);
        // The name field is always bound. Indjed is bound only for units, and Email only when the
        // mail box exists.
        QList<PoleKontrolki> pola{{m_txtNazwa, "Nazwa"}};
        if (m_k.kluczTekstowy)
            pola.append({m_txtKlucz, "Indjed"});
        if (m_txtMail)
            pola.append({m_txtMail, "Email"});
        PolaWiaz(BazaDatabase, m_k.tabela, pola);
        m_lista->SetDatabase(BazaDatabase);
        m_lista->Refresh();
    } catch (...) {
        ErrorShow(m_k.tytul + QStringLiteral(":Load"));
    }
    // Runs even after a failed load, so the frame, the buttons and the title always end in the
    // read state.
    Odczyt();
    MousePointerDefault();
}

void sloSlownik::BaseChange()
{
    Ladowanie();
}

void sloSlownik::Odczyt()
{
    MousePointerBusy();
    try {
        // Without a selection no query is run, and the branch below clears the frame.
        QVariant klucz = m_lista->HasSelection() ? m_lista->SelectedKey() : QVariant();
        jet::Recordset rs;
        if (klucz.isValid())
            rs = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_k.tabela, m_k.klucz),
                {(kluczWartosc(klucz))}, jet::dbOpenSnapshot);
        if (!rs || rs.Eof()) {
            m_cmdUsun->setEnabled(false);
            FormClear(this);
            ControlEnable(m_txtNazwa, false);
            if (m_txtMail)
                ControlEnable(m_txtMail, false);
            // Forgetting the shown key means cancelling a selection change later has no entry to
            // return to.
            m_pokazany = QVariant();
        } else {
            m_txtKlucz->setText(RstToText(rs.Fields(m_k.klucz)).toString());
            m_txtNazwa->setText(RstToText(rs.Fields(QStringLiteral("Nazwa"))).toString());
            if (m_txtMail)
                m_txtMail->setText(RstToText(rs.Fields(QStringLiteral("Email"))).toString());
            m_cmdUsun->setEnabled(true);
            m_pokazany = klucz;
            // The entry shown can be edited at once by a user who may change the dictionary.
            const bool edycja = !tylkoPodglad();
            ControlEnable(m_txtNazwa, edycja);
            if (m_txtMail)
                ControlEnable(m_txtMail, edycja);
        }
        if (rs)
            rs.Close();
    } catch (...) {
        ErrorShow(m_k.tytul + QStringLiteral(":Odczyt"), QString());
    }
    // Every read ends the same way: no pending save, the frame titled as a shown entry, and the
    // key locked. A view-only user also loses New and Delete here.
    m_cmdZapisz->setEnabled(false);
    m_fra->setTitle(Wlasciwosci);
    ControlEnable(m_txtKlucz, false);
    if (tylkoPodglad()) {
        m_cmdNowy->setEnabled(false);
        m_cmdUsun->setEnabled(false);
    }
    MousePointerDefault();
}

bool sloSlownik::kluczIstnieje(const QString& klucz) const
{
    // Compares symbols ignoring case, so "KG" counts as taken when "kg" is stored.
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT indjed FROM swjed WHERE LCase(indjed) = LCase(?)"),
                                   {jet::Value(klucz)}, jet::dbOpenSnapshot);
    const bool jest = !rs.Eof();
    rs.Close();
    return jest;
}

bool sloSlownik::Zapisz()
{
    // Returns false without writing for a view-only user.
    if (tylkoPodglad())
        return false;
    MousePointerBusy();
    bool wynik = false;
    jet::Recordset rs;
    try {
        const bool nowy = nowyWpis();
        const QString kluczTekst = m_txtKlucz->text();
        // The duplicate check runs only for a new unit with a non-empty symbol. It returns before
        // any recordset is opened.
        if (m_k.kluczTekstowy && nowy && !kluczTekst.isEmpty() && kluczIstnieje(kluczTekst)) {
            MousePointerDefault();
            Desktop().MsgBox(QStringLiteral("Jednostka o symbolu \"%1\" już istnieje (wielkość liter nie ma "
                                            "znaczenia). Wprowadź inny symbol i spróbuj ponownie.")
                                 .arg(kluczTekst),
                             Msg::OK | Msg::Information, m_k.tytul);
            m_txtKlucz->setFocus();
            return false;
        }
        // For an edit, the key box holds the key Odczyt showed, so the row opened is the one in
        // the frame. For a new numeric entry the key is empty, which gives 0, and the query only
        // serves AddNew.
        rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_k.tabela, m_k.klucz),
            {(kluczWartosc(kluczTekst))}, jet::dbOpenDynaset);
        if (nowy) {
            rs.AddNew();
            // Only a text key is written; a numeric key is not set here.
            if (m_k.kluczTekstowy)
                rs.Fields(m_k.klucz) = EmptyToNull(kluczTekst);
        } else {
            rs.Edit();
        }
        // Empty boxes are stored as null.
        rs.Fields(QStringLiteral("Nazwa")) = EmptyToNull(m_txtNazwa->text());
        if (m_txtMail)
            rs.Fields(QStringLiteral("Email")) = EmptyToNull(m_txtMail->text());
        // When RstCheck rejects the row, the pending add or edit is cancelled and false is
        // returned.
        if (RstCheck(BazaDatabase, rs, m_k.tag)) {
            rs.Update();
            rs.Close();
            m_cmdZapisz->setEnabled(false);
            m_lista->Refresh();
            // Combos elsewhere that use the same dictionary tag are reloaded.
            ComboRefreshBySlownik(m_k.tag);
            if (nowy) {
                // A new unit is found by its symbol, and other entries by their name text. If
                // selecting did not trigger a read, the frame still says new and is read here.
                if (m_k.kluczTekstowy)
                    m_lista->SetSelectedKey(kluczTekst);
                else
                    m_lista->SetSelectedText(m_txtNazwa->text());
                if (nowyWpis())
                    Odczyt();
            }
            m_cmdUsun->setEnabled(true);
            wynik = true;
        } else {
            rs.CancelUpdate();
            rs.Close();
        }
    } catch (...) {
        ErrorShow(m_k.tytul + QStringLiteral(":Zapisz"), QString());
        // The recordset is closed with errors ignored, so only the save's own error is shown.
        IgnoreErrors("the save's own failure is the one reported", [&rs] { rs.Close(); });
    }
    MousePointerDefault();
    return wynik;
}

QString sloSlownik::uzyciaOpis(const QVariant& klucz) const
{
    QStringList uzyte;
    // Counts rows in each using table. A department used by three employees and one program user
    // gives "pracowników (3), użytkowników programu (1)". An empty result means the key is unused.
    for (const SlownikUzycie& u : m_k.uzycia) {
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = ?").arg(u.tabela, u.pole),
            {(kluczWartosc(klucz))}, jet::dbOpenSnapshot);
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        if (n > 0)
            uzyte << QStringLiteral("%1 (%2)").arg(u.opis).arg(n);
    }
    return uzyte.join(QStringLiteral(", "));
}

void sloSlownik::Usun()
{
    // On a new, unsaved entry, Delete only discards it by reading the selection again.
    if (nowyWpis()) {
        Odczyt();
        return;
    }
    if (tylkoPodglad() || !m_lista->HasSelection())
        return;
    const QVariant klucz = m_lista->SelectedKey();
    try {
        const QString uzyte = uzyciaOpis(klucz);
        // An entry still used anywhere is refused with the list of uses, before any question is
        // asked.
        if (!uzyte.isEmpty()) {
            Desktop().MsgBox(
                QStringLiteral("Nie można usunąć wpisu \"%1\", ponieważ jest używany w danych: %2.")
                    .arg(m_txtNazwa->text(), uzyte),
                Msg::OK | Msg::Information, m_k.tytul);
            return;
        }
        if (Desktop().MsgBox(QStringLiteral("Usunąć wpis \"%1\"?").arg(m_txtNazwa->text()),
                             Msg::YesNo | Msg::Question | Msg::Default2, m_k.tytul) != MsgAnswer::Yes)
            return;
        MousePointerBusy();
        // dbFailOnError makes a failed delete raise an exception, which the catch reports.
        BazaDatabase.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_k.tabela, m_k.klucz),
                             {(kluczWartosc(klucz))}, jet::dbFailOnError);
        m_lista->Refresh();
        ComboRefreshBySlownik(m_k.tag);
        m_cmdZapisz->setEnabled(false);
        Odczyt();
    } catch (...) {
        ErrorShow(m_k.tytul + QStringLiteral(":Usun"), QString());
    }
    MousePointerDefault();
}

void sloSlownik::Nowy()
{
    if (tylkoPodglad())
        return;
    // Pending edits are saved first; if that save fails, the frame is kept as it is.
    if (m_cmdZapisz->isEnabled() && !Zapisz())
        return;
    m_fra->setTitle(NowyWpis);
    if (m_k.kluczTekstowy)
        ControlEnable(m_txtKlucz, true);
    ControlEnable(m_txtNazwa, true);
    if (m_txtMail)
        ControlEnable(m_txtMail, true);
    FormClear(this);
    // The cleared frame has no edits yet, so save stays off until the user types.
    m_cmdZapisz->setEnabled(false);
    (m_k.kluczTekstowy ? m_txtKlucz : m_txtNazwa)->setFocus();
}

void sloSlownik::Zmiana()
{
    // A view-only user never gets save enabled.
    if (!tylkoPodglad())
        m_cmdZapisz->setEnabled(true);
}

void sloSlownik::WyborZmiana()
{
    // m_wracaj is set while the dialog moves the selection itself, so those moves are not handled
    // as user choices.
    if (m_wracaj)
        return;
    // With no unsaved edits, the new selection is simply read.
    if (!m_cmdZapisz->isEnabled()) {
        Odczyt();
        return;
    }
    const MsgAnswer odp =
        Desktop().MsgBox(Zmienione, Msg::Question | Msg::YesNoCancel | Msg::Default1, m_k.tytul);
    if (odp == MsgAnswer::Yes) {
        // The save acts on the entry in the frame; the list then shows the entry chosen.
        const QVariant wybrany = m_lista->SelectedKey();
        m_wracaj = true;
        m_lista->SetSelectedKey(m_pokazany);
        m_wracaj = false;
        const bool nowy = nowyWpis();
        if (Zapisz()) {
            // For a new entry, Zapisz has already selected the saved entry, so the user's click is
            // not restored.
            if (!nowy) {
                m_wracaj = true;
                m_lista->SetSelectedKey(wybrany);
                m_wracaj = false;
            }
            Odczyt();
        }
    } else if (odp == MsgAnswer::No) {
        Odczyt();
    } else {
        // The list goes back to the entry the frame holds, so that a later save or delete acts on it.
        m_wracaj = true;
        m_lista->SetSelectedKey(m_pokazany);
        m_wracaj = false;
    }
}

bool sloSlownik::ZamknijPytaj()
{
    // True lets the dialog close. Without unsaved edits it closes at once.
    if (!m_cmdZapisz->isEnabled())
        return true;
    const MsgAnswer odp =
        Desktop().MsgBox(Zmienione, Msg::Question | Msg::YesNoCancel | Msg::Default1, m_k.tytul);
    if (odp == MsgAnswer::No)
        return true;
    if (odp == MsgAnswer::Yes && Zapisz())
        return true;
    // Cancel, or a failed save, keeps the dialog open; Cancel also restores it from minimized.
    if (odp == MsgAnswer::Cancel)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    return false;
}

void sloSlownik::closeEvent(QCloseEvent* event)
{
    if (ZamknijPytaj())
        event->accept();
    else
        event->ignore();
}

void sloSlownik::reject()
{
    // Esc or Anuluj with unsaved edits reverts the frame by reading it again, and a second press
    // closes the dialog.
    if (m_cmdZapisz->isEnabled()) {
        Odczyt();
        return;
    }
    close();
}
