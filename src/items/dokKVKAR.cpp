/*
 * Implements the item card dialog: the constructor binds the text boxes to the kvkar table, fills
 * the dictionary combos, makes sure dbfir has a row and then parks the card on key "0". Writing a
 * different key text through KluczUstaw makes KarOdczyt either reset the card for a new item or
 * load an existing item with PrzedmiotOdczytaj and its attachments. A new item gets presets from
 * the current register's swrkv row and, under NumAuto, an automatic number. KarZapisz checks the
 * name, the dictionaries and the number, asks the user where needed, writes through
 * PrzedmiotZapisz and then refreshes the opener window, karKVKAR or karKVPAN. Zapisz, Anuluj and
 * Zamknij hide the card by setting the key back to "0", while the window close box queues an
 * unload instead.
 */
#include "dokKVKAR.h"
#include "ui_dokKVKAR.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IKarRefreshRow.h"
#include "IKarZapisPrzed.h"
#include "IMainWindow.h"
#include "ModPrgFun.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysPola.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "PrzedmiotDane.h"
#include "PrzedmiotNumer.h"
#include "PrzedmiotyWspolne.h"
#include "RejestrBiezacy.h"
#include "SlownikiOkna.h"
#include "WindowRegistry.h"
#include "desktop/IDesktop.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// The tag of a new item; numerOdswiez also looks for it in the window title, which KarOdczyt sets
// to "Nowy przedmiot" for a new item.
const QString Nowy = QStringLiteral("Nowy");

// Returns the main form when there is a main window with one, otherwise the given fallback widget.
QWidget* glowneOkno(QWidget* zapas)
{
    IMainWindow* m = MainWindow();
    QWidget* w = m ? m->MainForm() : nullptr;
    return w ? w : zapas;
}

// Finds a main-form action by object name; nullptr when there is no main window, no main form or
// no such action.
QAction* komenda(const QString& nazwa)
{
    IMainWindow* m = MainWindow();
    return m && m->MainForm() ? m->MainForm()->findChild<QAction*>(nazwa) : nullptr;
}

// Shows a message with only an OK button and the given icon, which is information by default.
void informuj(const QString& tekst, int ikona = Msg::Information)
{
    Desktop().MsgBox(tekst, Msg::OK | ikona);
}

// Turns an invalid value, a null value or a value whose text is empty into an invalid QVariant, so
// an unset combo or an empty preset field counts as no value; e.g. 5 stays 5.
QVariant liczbaLubNull(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty() ? v : QVariant();
}

} // namespace

dokKVKAR::dokKVKAR(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dokKVKAR>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dokKVKAR"));
    ui->lstZrodlo->setColumnWidth(0, 200);
    polacz();
    DialogLookSet(this);
    // A failure anywhere in this setup is ignored, so the card opens partly filled instead of not
    // at all.
    IgnoreErrors("the card loads what it can; a list that cannot be filled stays empty", [this] {
        ControlEnable(ui->txtIndkvi, false);
        // Binds these text boxes to columns of the kvkar table, by column name.
        PolaWiaz(BazaDatabase, QStringLiteral("kvkar"),
                 {{ui->txtNumkvi, "Numkvi"},
                  {ui->txtNumser, "Numser"},
                  {ui->txtNazwa, "Nazwa"},
                  {ui->txtNumkat, "Numkat"},
                  {ui->txtUwagi, "Uwagi"}});
        // The group refresh is silenced so its ValueChanged does not run numerOdswiez while the
        // list is being filled.
        ui->cmbGrupa->SetNoEvents(true);
        // cmbParent gets the database but is not refreshed here; its entries come only from
        // parentLista.
        for (VorCombo* c : {ui->cmbGrupa, ui->cmbPracownik, ui->cmbStan, ui->cmbIndjed, ui->cmbParent})
            c->SetDatabase(BazaDatabase);
        for (VorCombo* c : {ui->cmbGrupa, ui->cmbPracownik, ui->cmbStan, ui->cmbIndjed})
            c->Refresh();
        ui->cmbGrupa->SetNoEvents(false);
        // The owner list takes "[Kosz]" and "[Magazyn]" from the company table, which must have a row.
        jet::Recordset firma =
            BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM dbfir"), jet::dbOpenSnapshot);
        // The count is read before the recordset is closed.
        const bool bezFirmy = firma.Fields(0).Value().toInt() == 0;
        firma.Close();
        if (bezFirmy) {
            // Adds a placeholder company row and refills the owner list so it can take its entries
            // from that row.
            BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (Nazwa) VALUES ('Nazwa firmy...')"),
                                 jet::dbFailOnError);
            ui->cmbPracownik->Refresh();
        }
        // With automatic numbering that the register does not let the user edit, the number box is
        // disabled.
        if (RejestrBiezacy.NumAuto && !RejestrBiezacy.NumEdycja)
            ControlEnable(ui->txtNumkvi, false);
        // In a register of kind "L", the set cannot be chosen on the card.
        if (RejestrBiezacy.Rodzaj == u"L")
            ui->cmbParent->setEnabled(false);
    });
    // Parks the card on key "0", the hidden state; the card is read with the current tag only if
    // the box did not already hold "0".
    KluczUstaw(QStringLiteral("0"));
    // The list is cleared after that read.
    ui->lstZrodlo->clear();
    MousePointerDefault();
}

dokKVKAR::~dokKVKAR() = default;

void dokKVKAR::polacz()
{
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &dokKVKAR::Zapisz);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dokKVKAR::reject);
    // A new owner rebuilds the set list.
    connect(ui->cmbPracownik, &VorCombo::ValueChanged, this, &dokKVKAR::parentLista);
    // A change of group, or leaving the purchase date, recomputes a new item's automatic number.
    connect(ui->cmbGrupa, &VorCombo::ValueChanged, this, &dokKVKAR::numerOdswiez);
    connect(ui->txtDatazak, &VorDate::LostFocus, this, &dokKVKAR::numerOdswiez);
    // These three dictionary combos have their Insert key handled in eventFilter.
    for (VorCombo* c : {ui->cmbGrupa, ui->cmbStan, ui->cmbIndjed})
        c->installEventFilter(this);
    connect(ui->cmdZrodloDodaj, &QToolButton::clicked, this, &dokKVKAR::ZrodloNowy);
    connect(ui->cmdZrodloPodglad, &QToolButton::clicked, this, &dokKVKAR::ZrodloOtworz);
    connect(ui->lstZrodlo, &QTreeWidget::itemDoubleClicked, this, [this] { ZrodloOtworz(); });
    connect(ui->lstZrodlo, &QWidget::customContextMenuRequested, this, &dokKVKAR::zrodloMenu);
}

bool dokKVKAR::tylkoPodglad() const
{
    // edycja treats a true result of UprCheck for the swrkv right in the card's register as
    // view-only.
    return UprCheck(QStringLiteral("swrkv"), rejestrKarty());
}

bool dokKVKAR::edycja() const
{
    return m_wlasny && !tylkoPodglad();
}

void dokKVKAR::prawaUstaw()
{
    const bool e = edycja();
    FormEdycjaUstaw(this, e);
    ui->cmdZapisz->setEnabled(e);
    ui->cmdZrodloDodaj->setEnabled(e);
}

qint32 dokKVKAR::rejestrKarty() const
{
    // A loaded item's own register wins; a new item (m_rejestr 0) uses the current register, e.g.
    // m_rejestr 0 with Indrkv 7 gives 7.
    return m_rejestr > 0 ? m_rejestr : RejestrBiezacy.Indrkv;
}

QString dokKVKAR::Klucz() const
{
    return ui->txtIndkvi->text();
}

void dokKVKAR::KluczUstaw(const QString& tekst)
{
    // A changed key reads the card; the same key keeps what it shows, edits included.
    if (ui->txtIndkvi->text() == tekst)
        return;
    ui->txtIndkvi->setText(tekst);
    // The card is read with the stored tag, so an opener must call SetTag before KluczUstaw for
    // its choice to take effect.
    KarOdczyt(m_tag);
}

void dokKVKAR::WlascicielUstaw(const QVariant& wlasciciel)
{
    // The set list is built once, here, not also by the owner's change event.
    ui->cmbPracownik->SetNoEvents(true);
    ui->cmbPracownik->SetValue(wlasciciel);
    ui->cmbPracownik->SetNoEvents(false);
    parentLista();
}

void dokKVKAR::ParentUstaw(const QVariant& parent)
{
    ui->cmbParent->SetValue(parent);
}

void dokKVKAR::KarOdczyt(const QString& opcja)
{
    try {
        // New item: the register is reset and the edit right granted; the defaults below are
        // skipped while KarZapisz rereads the card.
        if (opcja == Nowy) {
            setWindowTitle(QStringLiteral("Nowy przedmiot"));
            m_rejestr = 0;
            m_wlasny = true;
            // m_bezCzyszczenia is set only by KarZapisz, which rereads the card as new without
            // wiping what was typed.
            if (!m_bezCzyszczenia) {
                // Only a hidden card is cleared. The key text is saved around FormClear so that
                // the key survives.
                if (!isVisible()) {
                    const QString klucz = Klucz();
                    FormClear(this);
                    ui->txtIndkvi->setText(klucz);
                    ui->lstZrodlo->clear();
                }
                ui->tabKVKAR->setCurrentIndex(0);
                // Defaults: quantity 1, and today as both the entry date and the purchase date.
                ui->txtIlosc->SetValue(1);
                const QDate dzis = Desktop().Now().date();
                ui->txtData->SetValue(dzis);
                ui->txtDatazak->SetValue(dzis);
                // The current register's swrkv row, when it exists, overrides these defaults with
                // its Start presets.
                jet::Recordset rs =
                    BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swrkv WHERE indrkv = ?"),
                                               {RejestrBiezacy.Indrkv}, jet::dbOpenSnapshot);
                if (!rs.Eof()) {
                    const auto v = [&rs](const char* n) { return rs.Fields(QLatin1String(n)).Value(); };
                    // Silenced so the group preset does not run numerOdswiez before the number is
                    // written below.
                    ui->cmbGrupa->SetNoEvents(true);
                    ui->cmbGrupa->SetValue(liczbaLubNull(v("Startgkv").toVariant()));
                    ui->cmbGrupa->SetNoEvents(false);
                    ui->cmbIndjed->SetValue(liczbaLubNull(v("Startjed").toVariant()));
                    ui->cmbStan->SetValue(liczbaLubNull(v("Startskv").toVariant()));
                    // Startilosc replaces the default quantity only when it is not empty
                    // (isNothing).
                    if (!v("Startilosc").isNothing())
                        ui->txtIlosc->SetValue(v("Startilosc").toVariant());
                }
                rs.Close();
            }
            // A new card starts with no failure marker; numerNowyWpisz may set one.
            m_numerBlad.clear();
            if (RejestrBiezacy.NumAuto)
                numerNowyWpisz();
        } else if (!Klucz().isEmpty()) {
            // Existing item: the edit right stays true unless the item is found and UprWlasne
            // decides otherwise.
            m_numerBlad.clear();
            PrzedmiotDane d;
            m_wlasny = true;
            // When no item is found, the fields keep what they held and m_rejestr is unchanged.
            if (PrzedmiotOdczytaj(Klucz().toInt(), d)) {
                m_rejestr = d.Indrkv;
                m_wlasny = UprWlasne(d.Indoso);
                setWindowTitle(QStringLiteral("Przedmiot: ") + d.Nazwa);
                ui->txtNazwa->setPlainText(d.Nazwa);
                // The owner is set without its event, then parentLista runs once, so the set value
                // is chosen from the rebuilt list.
                ui->cmbPracownik->SetNoEvents(true);
                ui->cmbPracownik->SetValue(d.Indpra);
                ui->cmbPracownik->SetNoEvents(false);
                parentLista();
                ui->cmbParent->SetValue(d.Parent);
                ui->cmbGrupa->SetNoEvents(true);
                ui->cmbGrupa->SetValue(d.Indgkv);
                ui->cmbGrupa->SetNoEvents(false);
                ui->cmbStan->SetValue(d.Indskv);
                ui->txtIlosc->SetValue(d.Ilosc);
                ui->cmbIndjed->SetValue(d.Indjed);
                ui->txtCenazak->SetValue(d.Cenazak);
                ui->txtNumkvi->setText(d.Numkvi);
                ui->txtNumser->setText(d.Numser);
                ui->txtNumkat->setText(d.Numkat);
                ui->txtData->SetValue(d.Data.isValid() ? QVariant(d.Data) : QVariant());
                ui->txtDatazak->SetValue(d.Datazak.isValid() ? QVariant(d.Datazak) : QVariant());
                ui->txtUwagi->setPlainText(d.Uwagi);
                ui->cbSrodek->setChecked(d.Srodek);
            }
            // Key "0" is the hidden state, so no attachments are read for it.
            if (Klucz() != u"0")
                ZrodloOdczyt(PrzedmiotZrodla(rejestrKarty(), Klucz().toInt()));
        }
    } catch (...) {
        // Any failure is shown together with the method name, and the steps below still run.
        ErrorShow(windowTitle() + QStringLiteral(":KarOdczyt"));
    }
    // These steps run after every read, so a card that has just been read counts as unchanged and
    // has its rights applied.
    prawaUstaw();
    QApplication::processEvents();
    FormDataChangedSet(this, false);
    MousePointerDefault();
}

void dokKVKAR::numerOdswiez()
{
    // Only a new item's number follows its group and purchase date.
    if (!RejestrBiezacy.NumAuto || !windowTitle().contains(Nowy))
        return;
    numerNowyWpisz();
}

void dokKVKAR::numerNowyWpisz()
{
    // The number depends on the purchase date and the group index; an unset group gives toInt 0.
    const NumerNowyWynik numer = NumerNowy(ui->txtDatazak->Value().toDate(), ui->cmbGrupa->Value().toInt());
    ui->txtNumkvi->setText(numer.Numer);
    // The failed number text itself is kept as the marker, so KarZapisz can tell whether the box
    // still holds it; a valid number clears it.
    m_numerBlad = numer.Poprawny ? QString() : numer.Numer;
}

void dokKVKAR::parentLista()
{
    // The sets the item may join: items of its register and owner that pass the structure test.
    IgnoreErrors("the card works without a set list; the save checks the set again", [this] {
        const QVariant wlasciciel = ui->cmbPracownik->Value();
        QList<VorEntry> zestawy;
        // Without an owner, the set list is left empty.
        if (wlasciciel.isValid() && !wlasciciel.isNull())
            for (ZestawKandydat& z : KarParentKandydaci(Klucz().toInt(), wlasciciel.toInt(), rejestrKarty()))
                zestawy.append({z.Indkvi, std::move(z.Nazwa)});
        // The entries are replaced even when the new list is empty.
        ui->cmbParent->SetEntries(zestawy);
    });
}

bool dokKVKAR::wszystkieRejestry() const
{
    // The card cannot save while the main form's all-registers action is checked.
    const QAction* a = komenda(QStringLiteral("mnuRSWszystkie"));
    return a && a->isChecked();
}

bool dokKVKAR::slownikPytaj(const QString& pytanie, const QString& komendaSlownika, const QString& okno)
{
    // Any answer other than Yes returns false, and the caller then goes on with its save while the
    // field is still empty.
    if (Desktop().MsgBox(pytanie, Msg::Question | Msg::YesNo | Msg::Default1) != MsgAnswer::Yes)
        return false;
    // The dictionary opens through its main-form command when that exists, otherwise directly
    // under the main form.
    if (QAction* a = komenda(komendaSlownika))
        a->trigger();
    else
        SlownikPokaz(okno, glowneOkno(parentWidget()));
    // Lets the dictionary window appear, so that FormFind can find it and bring it to the front.
    QApplication::processEvents();
    QWidget* w = nullptr;
    if (FormFind(okno, w))
        w->raise();
    return true;
}

bool dokKVKAR::KarZapisz(const QString& opcjaZadana)
{
    const QString opcja = opcjaZadana; // the tag changes below; the opener is told what was asked
    if (wszystkieRejestry()) {
        informuj(QStringLiteral(
            "Włączona jest opcja przeglądania danych z wszystkich rejestrów. Wyłącz opcję, aby "
            "móc zapisywać dane."));
        // Nothing is written, and the card stays open with what was typed.
        return false;
    }
    const bool nowy = opcja == Nowy;
    if (nowy) {
        // The number is computed afresh on the first attempt; an editable number keeps what was typed.
        const QString odlozony = ui->txtNumkvi->text();
        const QString odlozonyBlad = m_numerBlad;
        // The card is reread as new without clearing it. This happens only when the key text was
        // not already "0", and then only the failure marker is reset and a NumAuto number is
        // recomputed.
        m_bezCzyszczenia = true;
        KluczUstaw(QStringLiteral("0"));
        // With an editable number, the typed text is put back. The marker survives only while that
        // text still equals the old failed number, and typing anything else clears it.
        if (RejestrBiezacy.NumEdycja) {
            ui->txtNumkvi->setText(odlozony);
            m_numerBlad = odlozony == odlozonyBlad ? odlozonyBlad : QString();
        }
        m_bezCzyszczenia = false;
    }
    const QString nazwa = ui->txtNazwa->toPlainText();
    if (nazwa.isEmpty()) {
        informuj(QStringLiteral("Wprowadź nazwę przedmiotu i spróbuj ponownie."));
        ui->txtNazwa->setFocus();
        return false;
    }
    // A name containing a backslash is rejected.
    if (nazwa.contains(u'\\')) {
        informuj(
            QStringLiteral("Nazwa przedmiotu nie może zawierać znaku \\. Popraw nazwę i spróbuj ponownie."));
        ui->txtNazwa->setFocus();
        return false;
    }
    // A combo counts as empty by the same test that liczbaLubNull applies.
    const auto pusty = [](VorCombo* c) { return !liczbaLubNull(c->Value()).isValid(); };
    if (pusty(ui->cmbGrupa) &&
        slownikPytaj(QStringLiteral("Wymagane jest wprowadzenie grupy przedmiotów. Chcesz zdefiniować grupy "
                                    "przedmiotów teraz?"),
                     QStringLiteral("mnuSloGrupyPrzed"), QStringLiteral("sloSWGKV")))
        return false;
    if (pusty(ui->cmbStan) &&
        slownikPytaj(QStringLiteral("Wymagane jest wprowadzenie stanu przedmiotu. Chcesz zdefiniować stany "
                                    "przedmiotów teraz?"),
                     QStringLiteral("mnuSloStanyPrzed"), QStringLiteral("sloSWSKV")))
        return false;
    if (pusty(ui->cmbIndjed) &&
        slownikPytaj(
            QStringLiteral("Wymagane jest wprowadzenie jednostki miary. Chcesz zdefiniować jednostki "
                           "teraz?"),
            QStringLiteral("mnuSloJednostki"), QStringLiteral("sloSWJED")))
        return false;
    QString numer = ui->txtNumkvi->text();
    // A failed automatic number is never saved without the user's word; a typed or stored one is kept.
    if (nowy && !m_numerBlad.isEmpty() && numer == m_numerBlad) {
        if (Desktop().MsgBox(QStringLiteral("Nie można nadać numeru kvolancyjnego (") + numer +
                                 QStringLiteral("). Chcesz zapisać przedmiot bez numeru kvolancyjnego?"),
                             Msg::Question | Msg::YesNo | Msg::Default2) != MsgAnswer::Yes) {
            ui->txtNumkvi->setFocus();
            return false;
        }
        // With the user's consent, the new item is saved with an empty number.
        numer.clear();
    }
    MousePointerBusy();
    try {
        // Checks the number against other items, leaving out this item when it exists (0 for a new
        // one); a non-empty result is shown as the item that already holds the number.
        const QString inny = PrzedmiotNumerZajety(numer, nowy ? 0 : Klucz().toInt());
        if (!inny.isEmpty()) {
            // The busy pointer is dropped while the question is asked and comes back if the user
            // goes on.
            MousePointerDefault();
            if (Desktop().MsgBox(
                    QStringLiteral("Wprowadzony numer kvolancyjny posiada już przedmiot: ") + inny +
                        QStringLiteral(". Chcesz zapisać przedmiot z tym samym numerem kvolancyjnym?"),
                    Msg::Question | Msg::YesNo | Msg::Default1) != MsgAnswer::Yes) {
                ui->txtNumkvi->setFocus();
                return false;
            }
            MousePointerBusy();
        }
        // Combo values pass through liczbaLubNull, so an unset choice is stored as no value;
        // quantity and price go as they are.
        PrzedmiotDane d;
        d.Indkvi = nowy ? 0 : Klucz().toInt();
        d.Nazwa = nazwa;
        d.Indskv = liczbaLubNull(ui->cmbStan->Value());
        d.Parent = liczbaLubNull(ui->cmbParent->Value());
        d.Indgkv = liczbaLubNull(ui->cmbGrupa->Value());
        d.Indpra = liczbaLubNull(ui->cmbPracownik->Value());
        d.Ilosc = ui->txtIlosc->Value();
        d.Indjed = liczbaLubNull(ui->cmbIndjed->Value());
        d.Cenazak = ui->txtCenazak->Value();
        d.Numkvi = numer;
        d.Numser = ui->txtNumser->text();
        d.Numkat = ui->txtNumkat->text();
        d.Data = ui->txtData->Value().toDate();
        d.Datazak = ui->txtDatazak->Value().toDate();
        d.Uwagi = ui->txtUwagi->toPlainText();
        d.Srodek = ui->cbSrodek->isChecked();
        // The item list takes the reload after the save as the change of this row alone.
        if (!nowy && KarParent && KarParent->objectName() == u"karKVKAR")
            if (auto* l = FormAs<IKarZapisPrzed>(KarParent.data()))
                l->KarZapisPrzed(d.Indkvi);
        QString komunikat;
        // ZrodloLista passes the attachment rows as they are shown, with serial 0 for rows not yet
        // stored.
        switch (PrzedmiotZapisz(d, ZrodloLista(), &komunikat)) {
        case KartaWynik::Zapisany:
            break;
        case KartaWynik::BlednaStruktura:
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Element nie może należeć do wskazanego zestawu. Popraw dane i spróbuj "
                               "ponownie"),
                Msg::OK | Msg::Exclamation);
            ui->cmbParent->setFocus();
            return false;
        case KartaWynik::Wymagane:
            MousePointerDefault();
            informuj(komunikat);
            return false;
        case KartaWynik::Odmowa:
            MousePointerDefault();
            informuj(SprzetOdmowaTekst, Msg::Exclamation);
            return false;
        case KartaWynik::NieWlasny:
            MousePointerDefault();
            informuj(UprWlasneTekst, Msg::Exclamation);
            return false;
        // A missing item is raised as a no-current-record error, which the catch below shows.
        case KartaWynik::BrakPrzedmiotu:
            throw DzError(jet::ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."),
                          QStringLiteral("DAO.Recordset"));
        }
        // The card takes over the register and key found in d after the write, so a new item now
        // shows its own key and later saves change it.
        m_rejestr = d.Indrkv;
        // setText is used instead of KluczUstaw, so the card is not read again.
        ui->txtIndkvi->setText(QString::number(d.Indkvi));
        ZrodloOdczyt(PrzedmiotZrodla(d.Indrkv, d.Indkvi));
        FormDataChangedSet(this, false);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":KarZapisz"));
        MousePointerDefault();
        return false;
    }
    // After a successful write, failures in the refresh are ignored and the result stays true.
    IgnoreErrors("the item is saved; the other windows show it when they are reloaded", [&] {
        // The card now edits the stored item, so a later save through Zapisz or Anuluj updates
        // that item.
        m_tag = QStringLiteral("Popraw");
        setWindowTitle(QStringLiteral("Przedmiot: ") + nazwa);
        // The opener is told the option that was asked for, not the new tag.
        opiekunOdswiez(opcja, Klucz().toInt());
    });
    MousePointerDefault();
    return true;
}

void dokKVKAR::opiekunOdswiez(const QString& opcja, qint32 klucz)
{
    const QString nazwa = KarParent ? KarParent->objectName() : QString();
    const QVariant wlasciciel = ui->cmbPracownik->Value();
    // Opened from the item list: its row is refreshed, and so is the panel's row with the owner
    // when the panel is open.
    if (nazwa == u"karKVKAR") {
        if (auto* r = FormAs<IKarRefreshRow>(KarParent.data()))
            r->KarRefreshRow(opcja, klucz);
        QWidget* panel = nullptr;
        if (FormFind(QStringLiteral("karKVPAN"), panel))
            if (auto* r = FormAs<IKarRefreshRow>(panel))
                r->KarRefreshRow(QString(), wlasciciel, klucz);
    } else if (nazwa == u"karKVPAN") {
        // Opened from the panel: the item lists are refreshed, and the panel row is refreshed only
        // when KarControl is set.
        KarPrzedmiotyRefresh();
        if (KarControl)
            if (auto* r = FormAs<IKarRefreshRow>(KarParent.data()))
                r->KarRefreshRow(QString(), wlasciciel, klucz);
    }
}

void dokKVKAR::ukryj()
{
    // Hiding the card and then setting the key to "0" leaves an empty card for the next opening.
    hide();
    KluczUstaw(QStringLiteral("0"));
}

void dokKVKAR::Zapisz()
{
    // A disabled Zapisz button blocks Ctrl+Enter too.
    if (ui->cmdZapisz->isEnabled() && KarZapisz(m_tag))
        ukryj();
}

bool dokKVKAR::Anuluj()
{
    // Only an editable card with changes asks; answering No hides it without saving.
    if (edycja() && FormDataChanged(this)) {
        const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                                               Msg::Question | Msg::YesNoCancel | Msg::Default1);
        if (odp == MsgAnswer::Cancel)
            return false;
        // A refused save keeps the card open with what was typed.
        if (odp == MsgAnswer::Yes && !KarZapisz(m_tag))
            return false;
    }
    ukryj();
    return true;
}

bool dokKVKAR::Zamknij()
{
    // A hidden card is unloaded directly; a visible one goes through Anuluj first.
    if (isVisible() && !Anuluj())
        return false;
    return FormUnload(this);
}

void dokKVKAR::reject()
{
    // The Esc key and the Anuluj button both ask about unsaved edits; whether the card stays is
    // not needed here.
    Anuluj();
}

void dokKVKAR::BaseChange()
{
    // A change of database unloads the card without asking.
    FormUnload(this);
}

void dokKVKAR::FokusOtwarcia()
{
    QWidget* cel = m_tag == Nowy
                       ? (ui->txtNumkvi->isEnabled() ? static_cast<QWidget*>(ui->txtNumkvi) : ui->txtNumser)
                       : ui->txtNazwa;
    // Activated already: no activation follows to take it.
    m_fokusOtwarcia = isActiveWindow() ? nullptr : cel;
    cel->setFocus();
}

bool dokKVKAR::event(QEvent* event)
{
    // Each activation puts the focus into the number box (when it is enabled), unless an opener has just
    // chosen another control.
    if (event->type() == QEvent::WindowActivate) {
        // The opener's choice is used once and then cleared.
        QWidget* cel = m_fokusOtwarcia ? m_fokusOtwarcia.data() : ui->txtNumkvi;
        m_fokusOtwarcia = nullptr;
        if (cel->isEnabled())
            cel->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QDialog::event(event);
}

void dokKVKAR::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Enter (either Enter key) saves like the Zapisz button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        Zapisz();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool dokKVKAR::eventFilter(QObject* obj, QEvent* event)
{
    // The Insert key on one of the dictionary combos opens that dictionary modally and swallows
    // the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        const QString okno = obj == ui->cmbGrupa    ? QStringLiteral("sloSWGKV")
                             : obj == ui->cmbStan   ? QStringLiteral("sloSWSKV")
                             : obj == ui->cmbIndjed ? QStringLiteral("sloSWJED")
                                                    : QString();
        if (!okno.isEmpty()) {
            SlownikModalnie(okno, this);
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

void dokKVKAR::closeEvent(QCloseEvent* event)
{
    // The close box unloads the card without a question.
    event->accept();
    // Guards against a second close event queuing a second unload.
    if (m_zamkniete)
        return;
    m_zamkniete = true;
    // The unload is queued to run after the close event has been handled, and only if the registry
    // still lists the card.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (WindowRegistry::IsLoaded(this))
                FormUnload(this);
        },
        Qt::QueuedConnection);
}
