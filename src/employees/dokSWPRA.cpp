/*
 * Implements the employee card over table swpra. One dialog object serves both new and existing
 * employees, and its key field txtIndpra drives reading. KluczUstaw reads the card through
 * KarOdczyt only when the key text changes, and ukryj hides the card and resets the key to "0", so
 * the next opening with a real key reads the row again. KarZapisz asks its questions first, then
 * writes in a single transaction on a dynaset, then refreshes the parent list. The close box does
 * not hide the card: it unloads it through a queued call.
 */
#include "dokSWPRA.h"

#include "DesktopMail.h"
#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IKarRefreshRow.h"
#include "IMainWindow.h"
#include "ModPrgFun.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysPola.h"
#include "ModSysProgram.h"
#include "ModSysRst.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "SlownikiOkna.h"
#include "VorClick.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "desktop/IDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Any tag other than this one is treated as an existing employee whose key is in txtIndpra.
const QString Nowy = QStringLiteral("Nowy");

// Dictionary windows opened from the card get the main form as owner when a main window exists,
// and the fallback widget otherwise.
QWidget* glowneOkno(QWidget* zapas)
{
    IMainWindow* m = MainWindow();
    QWidget* w = m ? m->MainForm() : nullptr;
    return w ? w : zapas;
}

} // namespace

dokSWPRA::dokSWPRA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dokSWPRA"));
    setWindowTitle(QStringLiteral("Pracownik"));
    // zbuduj must come first, because UprawnieniaUstaw and the bindings use the widgets it
    // creates.
    zbuduj();
    DialogLookSet(this);
    UprawnieniaUstaw();
    IgnoreErrors("the card loads what it can; a list that cannot be filled stays empty", [this] {
        // The key is shown but can never be typed; only reads and saves change it.
        ControlEnable(txtIndpra, false);
        PolaWiaz(BazaDatabase, QStringLiteral("swpra"),
                 {{txtNazwisko, "Nazwisko"},
                  {txtImie, "Imie"},
                  {txtNumpok, "Numpok"},
                  {txtTelefon, "Telefon"},
                  {txtEmail, "Email"},
                  {txtUwagi, "Uwagi"}});
        for (VorCombo* c : {cmbGrupa, cmbKomorka}) {
            c->SetDatabase(BazaDatabase);
            c->Refresh();
        }
    });
    // The key text starts empty, so "0" always counts as a change here and triggers the first read
    // with the current tag.
    KluczUstaw(QStringLiteral("0"));
    MousePointerDefault();
}

dokSWPRA::~dokSWPRA() = default;

void dokSWPRA::zbuduj()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* ogolne = new QWidget(SSTab1);
    auto* notatki = new QWidget(SSTab1);
    SSTab1->addTab(ogolne, QStringLiteral("&Ogólne"));
    SSTab1->addTab(notatki, QStringLiteral("&Notatki"));

    const auto tekst = [ogolne](const char* nazwa) {
        auto* e = new QLineEdit(ogolne);
        e->setObjectName(QLatin1String(nazwa));
        return e;
    };
    const auto combo = [this, ogolne](const char* nazwa, const char* sql, const char* slownik) {
        auto* c = new VorCombo(ogolne);
        c->setObjectName(QLatin1String(nazwa));
        c->SetSql(QLatin1String(sql));
        c->SetSlownik(QLatin1String(slownik));
        c->SetCanBeNull(true);
        // Lets eventFilter see the combo's keys, which is where Insert opens the matching
        // dictionary.
        c->installEventFilter(this);
        return c;
    };
    // The fields are made in the order they stand on the card: Tab follows the order of making.
    txtIndpra = tekst("txtIndpra");
    txtNazwisko = tekst("txtNazwisko");
    txtImie = tekst("txtImie");
    cmbKomorka = combo("cmbKomorka", "SELECT indkom, nazwa FROM swkom ORDER BY nazwa", "SWKOM");
    cmbGrupa = combo("cmbGrupa", "SELECT Indgpc, Nazwa FROM swgpc ORDER BY Nazwa", "SWGPC");
    txtNumpok = tekst("txtNumpok");
    txtTelefon = tekst("txtTelefon");
    // The button of this field sends mail through EmailWyslij.
    txtEmail = new VorClick(ogolne);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    txtEmail->setToolTip(QStringLiteral("Wyślij..."));
    const auto liczba = [ogolne](const char* nazwa) {
        auto* n = new VorNumber(ogolne);
        n->setObjectName(QLatin1String(nazwa));
        n->SetMaskPicture(QStringLiteral("#,##0"));
        return n;
    };
    txtWzrost = liczba("txtWzrost");
    txtKolnierz = liczba("txtKolnierz");
    txtObuwie = liczba("txtObuwie");

    auto* f = new QFormLayout(ogolne);
    f->addRow(QStringLiteral("Numer"), txtIndpra);
    f->addRow(QStringLiteral("Nazwisko"), txtNazwisko);
    f->addRow(QStringLiteral("&Imię"), txtImie);
    f->addRow(QStringLiteral("Dział firmy"), cmbKomorka);
    f->addRow(QStringLiteral("Grupa"), cmbGrupa);
    f->addRow(QStringLiteral("Nr pokoju"), txtNumpok);
    f->addRow(QStringLiteral("Telefon"), txtTelefon);
    // The long e-mail label gets its own row above the field instead of a column beside it.
    f->addRow(new QLabel(QStringLiteral("E-Mail (adres poczty elektronicznej)"), ogolne));
    f->addRow(txtEmail);
    f->addRow(QStringLiteral("Wzrost"), txtWzrost);
    f->addRow(QStringLiteral("Rozmiar kołnierza"), txtKolnierz);
    f->addRow(QStringLiteral("Rozmiar obuwia"), txtObuwie);

    txtUwagi = new QPlainTextEdit(notatki);
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));
    // Tab leaves the notes instead of inserting a tab character.
    txtUwagi->setTabChangesFocus(true);
    auto* n = new QVBoxLayout(notatki);
    n->addWidget(txtUwagi);

    cbAktywny = new QCheckBox(QStringLiteral("&Aktywny"), this);
    cbAktywny->setObjectName(QStringLiteral("cbAktywny"));
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    // With no auto-default button, Enter in a field does not press Zapisz; the keyboard save is
    // Ctrl+Enter in keyPressEvent.
    for (QPushButton* b : {cmdZapisz, cmdAnuluj})
        b->setAutoDefault(false);
    auto* dol = new QHBoxLayout;
    dol->addWidget(cbAktywny);
    dol->addStretch();
    dol->addWidget(cmdZapisz);
    dol->addWidget(cmdAnuluj);
    auto* calosc = new QVBoxLayout(this);
    calosc->addWidget(SSTab1);
    calosc->addLayout(dol);

    connect(cmdZapisz, &QPushButton::clicked, this, &dokSWPRA::Zapisz);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dokSWPRA::reject);
    connect(txtEmail, &VorClick::ButtonClick, this, &dokSWPRA::EmailWyslij);
}

bool dokSWPRA::TylkoPodglad() const
{
    return UprCheck(QString(), 0);
}

void dokSWPRA::UprawnieniaUstaw()
{
    // Called once, from the constructor; a view-only user gets a disabled Zapisz and non-editable
    // fields.
    const bool edycja = !TylkoPodglad();
    cmdZapisz->setEnabled(edycja);
    FormEdycjaUstaw(this, edycja);
}

QString dokSWPRA::Klucz() const
{
    return txtIndpra->text();
}

void dokSWPRA::KluczUstaw(const QString& tekst)
{
    // A changed key reads the card; the same key keeps what it shows.
    if (txtIndpra->text() == tekst)
        return;
    // The text is set before the read, so Klucz() inside KarOdczyt returns the new key.
    txtIndpra->setText(tekst);
    KarOdczyt(m_tag);
}

void dokSWPRA::KarOdczyt(const QString& opcja)
{
    jet::Recordset rs;
    try {
        if (opcja == Nowy) {
            setWindowTitle(QStringLiteral("Nowy pracownik"));
            // A card already on screen is not cleared, so what was typed into it is kept.
            if (!isVisible()) {
                FormClear(this);
            }
            cbAktywny->setChecked(true);
        } else if (!Klucz().isEmpty()) {
            rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swpra WHERE indpra = ?"),
                                            {jet::Value(Klucz().toInt())}, jet::dbOpenForwardOnly);
            // When no row matches, every field keeps its previous content.
            if (!rs.Eof()) {
                const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)); };
                const auto tekst = [&](const char* n) { return RstToText(pole(n)).toString(); };
                setWindowTitle(QStringLiteral("Dane pracownika: ") + tekst("Imie") + u' ' +
                               tekst("Nazwisko"));
                txtIndpra->setText(tekst("indpra"));
                txtNazwisko->setText(tekst("Nazwisko"));
                txtImie->setText(tekst("Imie"));
                txtNumpok->setText(tekst("Numpok"));
                txtTelefon->setText(tekst("Telefon"));
                txtEmail->SetText(tekst("Email"));
                txtUwagi->setPlainText(tekst("Uwagi"));
                cbAktywny->setChecked(pole("Aktywny").Value().toBool());
                cmbGrupa->SetValue(pole("Indgpc").Value().toVariant());
                cmbKomorka->SetValue(pole("Indkom").Value().toVariant());
                txtWzrost->SetValue(pole("Wzrost").Value().toVariant());
                txtKolnierz->SetValue(pole("Kolnierz").Value().toVariant());
                txtObuwie->SetValue(pole("Obuwie").Value().toVariant());
            }
            rs.Close();
        }
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":KarOdczyt"));
        IgnoreErrors("the read's own failure is the one reported", [&rs] { rs.Close(); });
    }
    // Runs after every read, successful or not, so filling the fields never counts as an edit when
    // Anuluj asks about changes.
    FormDataChangedSet(this, false);
    MousePointerDefault();
}

bool dokSWPRA::slownikPytaj(const QString& pytanie, const QString& okno)
{
    // Default1 makes Yes the default answer. The function answers true only when the user agreed
    // and the dictionary window was opened.
    if (Desktop().MsgBox(pytanie, Msg::Question | Msg::YesNo | Msg::Default1) != MsgAnswer::Yes)
        return false;
    SlownikPokaz(okno, glowneOkno(parentWidget()));
    return true;
}

bool dokSWPRA::KarZapisz(const QString& opcja)
{
    const bool nowy = opcja == Nowy;
    if (TylkoPodglad()) {
        Desktop().MsgBox(PracownikOdmowaTekst, Msg::OK | Msg::Exclamation);
        return false;
    }
    // Every question comes before the transaction, so that no event runs while it is open.
    if (txtNazwisko->text().isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wprowadź nazwisko pracownika i spróbuj ponownie."),
                         Msg::OK | Msg::Information);
        txtNazwisko->setFocus();
        return false;
    }
    // Saving stops only when the user agrees to define the dictionary now; answering No continues
    // and writes a null department.
    if (cmbKomorka->Value().isNull() &&
        slownikPytaj(
            QStringLiteral("Wymagane jest wprowadzenie działu firmy. Chcesz zdefiniować działy teraz?"),
            QStringLiteral("sloSWKOM")))
        return false;
    if (cmbGrupa->Value().isNull() &&
        slownikPytaj(
            QStringLiteral("Wymagane jest wprowadzenie grupy pracowników. Chcesz zdefiniować grupy teraz?"),
            QStringLiteral("sloSWGPC")))
        return false;

    MousePointerBusy();
    jet::Recordset rs;
    bool transakcja = false;
    try {
        // A new employee opens an empty dynaset (indpra = 0) only to add a row. The recordset is
        // opened before BeginTrans, and transakcja records whether a rollback is needed.
        rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swpra WHERE indpra = ?"),
                                        {jet::Value(nowy ? 0 : Klucz().toInt())}, jet::dbOpenDynaset);
        BazaWorkspace.BeginTrans();
        transakcja = true;
        if (nowy)
            rs.AddNew();
        else
            rs.Edit();
        const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)); };
        pole("Nazwisko") = EmptyToNull(txtNazwisko->text());
        pole("Imie") = EmptyToNull(txtImie->text());
        pole("Aktywny") = cbAktywny->isChecked();
        pole("Indgpc") = EmptyToNull(cmbGrupa->Value());
        pole("Indkom") = EmptyToNull(cmbKomorka->Value());
        pole("Numpok") = EmptyToNull(txtNumpok->text());
        pole("Wzrost") = EmptyToNull(txtWzrost->Value());
        pole("Kolnierz") = EmptyToNull(txtKolnierz->Value());
        pole("Obuwie") = EmptyToNull(txtObuwie->Value());
        pole("Telefon") = EmptyToNull(txtTelefon->text());
        pole("Email") = EmptyToNull(txtEmail->Text());
        pole("Uwagi") = EmptyToNull(txtUwagi->toPlainText());
        // A failed check cancels the edit, closes the recordset and rolls back, showing nothing
        // here; any message has to come from RstCheck.
        if (!RstCheck(BazaDatabase, rs, QStringLiteral("SWPRA"))) {
            rs.CancelUpdate();
            rs.Close();
            BazaWorkspace.Rollback();
            MousePointerDefault();
            return false;
        }
        rs.Update();
        QString klucz = Klucz();
        if (nowy) {
            // Moves to the newly added row to read the indpra the database gave it.
            rs.SetBookmark(rs.LastModified());
            klucz = RstToText(rs.Fields(QStringLiteral("indpra"))).toString();
        }
        rs.Close();
        // The recordset is closed before the commit.
        BazaWorkspace.CommitTrans();
        transakcja = false;
        // Set directly rather than through KluczUstaw, so the card is not read again after the
        // save.
        txtIndpra->setText(klucz);
        FormDataChangedSet(this, false);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":KarZapisz"));
        IgnoreErrors("the save's own failure is the one reported", [&] {
            if (transakcja)
                BazaWorkspace.Rollback();
            rs.Close();
        });
        MousePointerDefault();
        return false;
    }
    IgnoreErrors("the row is saved; the other windows show it when they are reloaded", [this] {
        // From now on the card edits this row, so a second save updates it instead of adding
        // another employee.
        m_tag = QStringLiteral("Popraw");
        setWindowTitle(QStringLiteral("Dane pracownika: ") + txtNazwisko->text() + u' ' + txtImie->text());
        PanelRefresh(QString());
        // The parent list is refreshed only when KarParent still exists and implements
        // IKarRefreshRow.
        if (auto* r = FormAs<IKarRefreshRow>(KarParent.data()))
            r->KarRefreshRow(QStringLiteral("pracownik"), Klucz());
    });
    MousePointerDefault();
    return true;
}

void dokSWPRA::ukryj()
{
    hide();
    KluczUstaw(QStringLiteral("0"));
}

void dokSWPRA::Zapisz()
{
    // The enabled check covers view-only users. After a successful save, nrPra and bZapis tell the
    // caller what was saved.
    if (!cmdZapisz->isEnabled() || !KarZapisz(m_tag))
        return;
    nrPra = Klucz();
    bZapis = true;
    ukryj();
}

bool dokSWPRA::Anuluj()
{
    bZapis = false;
    // View-only users are never asked. No hides the card without saving, and Cancel leaves it
    // open.
    if (!TylkoPodglad() && FormDataChanged(this)) {
        const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                                               Msg::Question | Msg::YesNoCancel | Msg::Default1);
        if (odp == MsgAnswer::Cancel)
            return false;
        if (odp == MsgAnswer::Yes) {
            // A refused save keeps the card open with what was typed.
            if (!KarZapisz(m_tag))
                return false;
            bZapis = true;
        }
    }
    ukryj();
    return true;
}

void dokSWPRA::reject()
{
    // Esc goes through the same question as Anuluj; if the answer is Cancel, the card stays open.
    Anuluj();
}

void dokSWPRA::BaseChange()
{
    FormUnload(this);
}

void dokSWPRA::EmailWyslij()
{
    const QString adres = txtEmail->Text();
    if (adres.isEmpty())
        return;
    // Exactly one plain address: a list, a display name or a link parameter could reach other people.
    if (!MailAddressIsOne(adres)) {
        Desktop().MsgBox(QStringLiteral("Adres poczty elektronicznej nie jest jednym poprawnym adresem (na "
                                        "przykład jan.kowalski@firma.pl). Popraw adres i spróbuj ponownie."),
                         Msg::OK | Msg::Information);
        return;
    }
    // The same handler serves as MailSend's failure callback and as the catch path, so both
    // restore the pointer and report the error the same way.
    const DesktopFailed blad = [] {
        MousePointerDefault();
        MailBladPokaz(QStringLiteral("EmailWyslij"));
    };
    MousePointerBusy();
    try {
        MailMessage m;
        m.to = QStringList{adres};
        MailSend(OptBezMapi, m, blad);
    } catch (...) {
        blad();
    }
    MousePointerDefault();
}

void dokSWPRA::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Enter is consumed even when Zapisz is disabled, so the dialog never receives it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        if (cmdZapisz->isEnabled())
            Zapisz();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool dokSWPRA::eventFilter(QObject* obj, QEvent* event)
{
    // Insert in either combo opens its dictionary modally and is consumed; every other key passes
    // on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        if (obj == cmbGrupa) {
            SlownikModalnie(QStringLiteral("sloSWGPC"), this);
            return true;
        }
        if (obj == cmbKomorka) {
            SlownikModalnie(QStringLiteral("sloSWKOM"), this);
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

void dokSWPRA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every showing puts the focus on the surname field.
    IgnoreErrors("the focus is only a convenience", [this] { txtNazwisko->setFocus(); });
}

void dokSWPRA::closeEvent(QCloseEvent* event)
{
    // The close box unloads the card without a question.
    event->accept();
    // m_zamkniete keeps repeated close events from queuing more than one unload.
    if (m_zamkniete)
        return;
    m_zamkniete = true;
    // The unload is queued so that it runs after this event handler has returned. IsLoaded skips
    // it if the card was unloaded by other means in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (WindowRegistry::IsLoaded(this))
                FormUnload(this);
        },
        Qt::QueuedConnection);
}
