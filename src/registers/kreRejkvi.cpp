/*
 * Runs the register wizard, a fixed-size dialog whose stacked pages follow the page state
 * m_plansze. DalejClick first checks the page being left. It then creates the register on Sprawdz,
 * deletes it on SprawdzUsun, or hands the chosen register to the parameters dialog from Modyfikuj.
 * Otherwise it advances m_plansze by the chosen option and fills the next page. Pokaz must follow
 * every change of m_plansze, since the title, the page and the buttons come only from it. m_ilosc
 * carries the item count from the deletion question to the deletion summary.
 */
#include "kreRejkvi.h"
#include "ui_kreRejkvi.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IKarRefresh.h"
#include "ModPrgNumer.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "ModSysWykluczenia.h"
#include "MousePointer.h"
#include "NumerSzablon.h"
#include "NumerSzablonKontrolkiGui.h"
#include "NumerSzablonRegula.h"
#include "RejestrBiezacy.h"
#include "RejestrUprawnienia.h"
#include "RejestrZapis.h"
#include "VorCombo.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "desktop/IDesktop.h"
#include "dlgParRejKvi.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Every register, ordered by name; the list and both register combos start from this query, and
// RejestrListy wraps it with the user's exclusions.
const QString Sql = QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa");

// The combo's value as text. An invalid or null QVariant gives an empty string, which is how the
// template code below tests for no choice.
QString wartosc(const VorCombo* c)
{
    return c->Value().toString();
}

// The same rule as in the parameters dialog: an invalid or null QVariant becomes jet Null.
jet::Value zKontrolki(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? jet::Value::fromVariant(v) : jet::Value::null();
}

// The decorative picture beside the pages: a card index on a blue gradient.
QPixmap rysunek()
{
    QPixmap p(117, 227);
    QPainter g(&p);
    QLinearGradient tlo(0, 0, 0, p.height());
    tlo.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    tlo.setColorAt(1, QColor(0x9c, 0xc3, 0xe6));
    g.fillRect(p.rect(), tlo);
    g.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QRectF karta(22 + i * 8, 70 + i * 14, 60, 80);
        g.setPen(QColor(0x44, 0x44, 0x44));
        g.setBrush(QColor(0xff, 0xfb, 0xe8));
        g.drawRoundedRect(karta, 4, 4);
        for (int w = 0; w < 4; ++w)
            g.drawLine(QPointF(karta.left() + 8, karta.top() + 16 + w * 14),
                       QPointF(karta.right() - 8, karta.top() + 16 + w * 14));
    }
    return p;
}

} // namespace

kreRejkvi::kreRejkvi(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::kreRejkvi>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    NumerSelektoryUstaw(ui->cmbNumS2, ui->cmbNumS3, ui->cmbNumSeparator);
    RejestrStartUstaw(ui->cmbStartgkv, ui->cmbStartskv, ui->cmbStartjed, ui->txtStartIlosc);
    ui->imgRysunek->setPixmap(rysunek());

    // The list and both register combos resolve names through the SWRKV dictionary; the combos
    // show (brak) for no register.
    ui->lstRejestry->SetSql(Sql);
    ui->lstRejestry->SetSlownik(QStringLiteral("SWRKV"));
    for (VorCombo* c : {ui->cmbRejestrMod, ui->cmbRejestrUsun}) {
        c->SetSql(Sql);
        c->SetSlownik(QStringLiteral("SWRKV"));
        c->SetNullString(QStringLiteral("(brak)"));
    }
    ui->cmbRodzaj->SetSql(
        QStringLiteral("LIST L;Lista - lista przedmiotów|S;Struktura - możliwość tworzenia zestawów"));
    // Component 1 alone recomputes nothing until another part of the number changes.
    for (VorCombo* c : {ui->cmbNumS2, ui->cmbNumS3, ui->cmbNumSeparator})
        connect(c, &VorCombo::ValueChanged, this, &kreRejkvi::NumeryPrzyklad);
    connect(ui->txtNumPo, &QLineEdit::textChanged, this, &kreRejkvi::NumeryPrzyklad);
    connect(ui->cmdDalej, &QPushButton::clicked, this, &kreRejkvi::DalejClick);
    connect(ui->cmdWstecz, &QPushButton::clicked, this, &kreRejkvi::WsteczClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &kreRejkvi::reject);

    Ladowanie();

    // One size for every page: room for the largest page and a two-line title.
    int wysokosc = 0;
    for (int i = 0; i < ui->stPlansze->count(); ++i)
        wysokosc = qMax(wysokosc, ui->stPlansze->widget(i)->sizeHint().height());
    ui->stPlansze->setMinimumHeight(wysokosc);
    ui->labTytul->setMinimumHeight(ui->labTytul->fontMetrics().lineSpacing() * 2 + 4);
    adjustSize();
    setFixedSize(size());
}

kreRejkvi::~kreRejkvi() = default;

QLabel* kreRejkvi::labTytul() const
{
    return ui->labTytul;
}

QPushButton* kreRejkvi::cmdDalej() const
{
    return ui->cmdDalej;
}

QPushButton* kreRejkvi::cmdWstecz() const
{
    return ui->cmdWstecz;
}

QPushButton* kreRejkvi::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}

// Builds the ErrorShow context as title:procedure.
QString kreRejkvi::blad(const char* procedura) const
{
    return windowTitle() + QLatin1Char(':') + QString::fromUtf8(procedura);
}

void kreRejkvi::Ladowanie()
{
    // One handler covers the whole fill, so a failure skips the remaining fills; Pokaz still shows
    // the current page, and the pointer is restored.
    try {
        RejestrListy();
        for (VorCombo* c : {ui->cmbStartgkv, ui->cmbStartskv, ui->cmbStartjed}) {
            c->SetDatabase(BazaDatabase);
            c->Refresh();
        }
        ui->cmbRodzaj->Refresh();
        ui->cmbNumSeparator->Refresh();
        ui->cmbNumS1->Clear();
        // Numer is offered only in component 1 and has no leading slash. The other entries carry a
        // leading slash, which NumeryPrzyklad turns into the separator.
        ui->cmbNumS1->AddEntry(QStringLiteral("Numer"), QStringLiteral("Numer"));
        const QList<std::pair<QString, QString>> skladniki = {
            {QStringLiteral("Miesiąc"), QStringLiteral("/Miesiąc")},
            {QStringLiteral("Rok [2]"), QStringLiteral("/Rok[2]")},
            {QStringLiteral("Rok [4]"), QStringLiteral("/Rok[4]")},
            {QStringLiteral("Nr grupy"), QStringLiteral("/Grupa")},
            {QStringLiteral("Nr rejestru"), QStringLiteral("/Rejestr")}};
        for (VorCombo* c : {ui->cmbNumS1, ui->cmbNumS2, ui->cmbNumS3})
            for (const auto& [tekst, w] : skladniki)
                c->AddEntry(w, tekst);
        // The defaults give the template Numer/Miesiąc/Rok[2] with a slash as separator.
        ui->cmbNumS1->SetValue(QStringLiteral("Numer"));
        ui->cmbNumS2->SetValue(QStringLiteral("/Miesiąc"));
        ui->cmbNumS3->SetValue(QStringLiteral("/Rok[2]"));
        ui->cmbNumSeparator->SetValue(QStringLiteral("/"));
        ui->labPrzykNum->setText(QStringLiteral("Przykład numeracji: "));
    } catch (...) {
        ErrorShow(blad("Load"));
    }
    Pokaz();
    MousePointerDefault();
}

// The register lists honour the user's exclusions; the registers he may only view cannot be chosen for a
// change or a deletion.
void kreRejkvi::RejestrListy()
{
    ui->lstRejestry->SetDatabase(BazaDatabase);
    // BaseParRead reads the swrkv exclusion parameter, WykluczeniaKlucze turns it into keys, and
    // WykluczeniaSql filters the query on indrkv against those keys.
    ui->lstRejestry->SetSql(WykluczeniaSql(
        Sql, QStringLiteral("indrkv"),
        WykluczeniaKlucze(BaseParRead(BazaDatabase, WykluczeniaKlucz(QStringLiteral("swrkv")), QString()))));
    ui->lstRejestry->Refresh();
    for (VorCombo* c : {ui->cmbRejestrMod, ui->cmbRejestrUsun}) {
        c->SetDatabase(BazaDatabase);
        ComboWykluczenia(*c, QStringLiteral("swrkv"), QStringLiteral("indrkv"));
        // The entries are copied out before Clear, because clearing drops them. Only the keys that
        // UprCheck does not flag in swrkv are added back, in their original order.
        QList<std::pair<QVariant, QString>> edytowalne;
        for (int i = 0; i < c->ListCount(); ++i)
            if (!UprCheck(QStringLiteral("swrkv"), c->ItemValue(i).toInt()))
                edytowalne.append({c->ItemValue(i), c->ItemText(i)});
        c->Clear();
        for (const auto& [w, tekst] : edytowalne)
            c->AddEntry(w, tekst);
    }
}

void kreRejkvi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The name field is visible only while its page is the stack's current page, so focus goes
    // there only then.
    if (ui->txtNazwa->isVisible())
        ui->txtNazwa->setFocus();
}

void kreRejkvi::Pokaz()
{
    const KreatorPlansze& p = m_plansze;
    ui->labTytul->setText(p.Tytul());
    // A Panel name that matches no child leaves the stack on the page it showed.
    if (QWidget* panel = ui->stPlansze->findChild<QWidget*>(p.Panel()))
        ui->stPlansze->setCurrentWidget(panel);
    ui->cmdWstecz->setVisible(p.WsteczWidoczny());
    ui->cmdDalej->setVisible(p.DalejWidoczny());
    ui->cmdDalej->setText(p.DalejTekst());
    ui->cmdAnuluj->setText(p.AnulujTekst());
}

bool kreRejkvi::NumSkladSprawdz()
{
    const QString k1 = wartosc(ui->cmbNumS1), k2 = wartosc(ui->cmbNumS2), k3 = wartosc(ui->cmbNumS3);
    const NumerSzablonBlad b =
        NumerSzablonSprawdz(k1, k2, k3, ui->obNumMiesieczna->isChecked(), ui->obNumGrupa->isChecked());
    QString tekst;
    if (b == NumerSzablonBlad::BrakNumeru)
        tekst =
            QStringLiteral("Przynajmniej jeden ze składników numeru kvolancyjnego powinien zawierać Numer. "
                           "Zmień sposób numeracji i spróbuj ponownie.");
    else if (b == NumerSzablonBlad::BrakMiesiaca)
        tekst = QStringLiteral(
            "Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać "
            "miesiąc. Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie.");
    else if (b == NumerSzablonBlad::BrakGrupy)
        tekst =
            QStringLiteral("Jeżeli ustawiona jest numeracja w ramach grupy wymagane jest aby w numerze "
                           "dokumentu zawarty był numer grupy. Zmień sposób numeracji i spróbuj ponownie.");
    // The three hard errors block with a message and focus on component 1.
    if (!tekst.isEmpty()) {
        Desktop().MsgBox(tekst, Msg::OK | Msg::Information);
        ui->cmbNumS1->setFocus();
        return false;
    }
    // A template without a year only raises a question. Yes, meaning the user wants to change the
    // number, keeps the page; No accepts it.
    if (!NumerSzablonMaRok(k1, k2, k3) &&
        Desktop().MsgBox(
            QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu "
                           "lat wymagane jest, aby w numerze dokumentu zawarty był rok. Chcesz "
                           "zmienić postać numeru?"),
            Msg::Question | Msg::YesNo | Msg::Default1) == MsgAnswer::Yes) {
        ui->cmbNumS1->setFocus();
        return false;
    }
    return true;
}

bool kreRejkvi::UsunPytaj()
{
    // m_ilosc is zeroed and passed to PustaKartoteka with the chosen register's key; an empty
    // register needs no question. UsunSprawdz later shows m_ilosc as the item count.
    m_ilosc = 0;
    if (PustaKartoteka(QStringLiteral("kvkar"), QStringLiteral("swrkv"),
                       jet::Value::fromVariant(ui->cmbRejestrUsun->Value()), m_ilosc))
        return true;
    return Desktop().MsgBox(QStringLiteral("Rejestr zawiera przedmioty. Usunięcie rejestru spowoduje utratę "
                                           "przedmiotów należących do usuwanego rejestru. Operacja jest "
                                           "nieodwracalna. Usunąć rejestr wraz z przedmiotami?."),
                            Msg::Question | Msg::YesNo | Msg::Default2) == MsgAnswer::Yes;
}

// The check of the page being left; false keeps the page.
bool kreRejkvi::PlanszaSprawdz()
{
    const QString p = m_plansze.Plansza();
    // The Modyfikuj and Usun pages need a chosen register and refuse a combo value that is invalid
    // or null.
    const auto wymagany = [](VorCombo* c) {
        if (!c->Value().isNull() && c->Value().isValid())
            return true;
        Desktop().MsgBox(QStringLiteral("Wybierz rejestr i spróbuj ponownie."), Msg::OK | Msg::Information);
        c->setFocus();
        return false;
    };
    if (p == u"Modyfikuj")
        return wymagany(ui->cmbRejestrMod);
    // For Usun the question comes only after a register is chosen; a No answer keeps the page.
    if (p == u"Usun")
        return wymagany(ui->cmbRejestrUsun) && UsunPytaj();
    if (p == u"Nowy" && ui->txtNazwa->text().isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."),
                         Msg::OK | Msg::Information);
        ui->txtNazwa->setFocus();
        return false;
    }
    if (p == u"NumSklad")
        return NumSkladSprawdz();
    // Pages without a check always pass.
    return true;
}

void kreRejkvi::DalejClick()
{
    // Nothing happens on the end page or when the page check fails.
    if (m_plansze.Koniec() || !PlanszaSprawdz())
        return;
    const QString p = m_plansze.Plansza();
    // Modyfikuj does not move the wizard: ParametryPrzekaz ends it and opens the parameters dialog
    // instead.
    if (p == u"Modyfikuj") {
        ParametryPrzekaz();
        return;
    }
    MousePointerBusy();
    if (p == u"Sprawdz") {
        // The register is created from the Sprawdz summary page. On failure the wizard stays
        // there; on success it jumps to its end.
        if (Utworz()) {
            m_plansze.Zakoncz();
            ui->txtKoniec->setPlainText(
                QStringLiteral("Rejestr o nazwie: ") + ui->txtNazwa->text() +
                QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru "
                               "wybierz z menu Narzędzia polecenie Parametry rejestru... Aby "
                               "usunąć rejestr wybierz ponownie kreator rejestrów."));
        }
    } else if (p == u"SprawdzUsun") {
        // The key and name are read from the combo before the deletion, so the end text and
        // PoUsunieciu still have them.
        const qint32 klucz = ui->cmbRejestrUsun->Value().toInt();
        const QString nazwa = ui->cmbRejestrUsun->Text();
        if (UsunRejestr(klucz)) {
            m_plansze.Zakoncz();
            ui->txtKoniec->setPlainText(QStringLiteral("Rejestr o nazwie: ") + nazwa +
                                        QStringLiteral(" został poprawnie usunięty. "));
            // The end page is shown before PoUsunieciu refreshes the lists and windows.
            Pokaz();
            PoUsunieciu(klucz);
        }
    } else {
        // The option buttons are read in the order Modyfikuj, then Usun; anything else means Nowy.
        const KreatorPlansze::Opcja opcja = ui->opModyfikuj->isChecked() ? KreatorPlansze::Opcja::Modyfikuj
                                            : ui->opUsun->isChecked()    ? KreatorPlansze::Opcja::Usun
                                                                         : KreatorPlansze::Opcja::Nowy;
        m_plansze.Dalej(opcja);
        const QString nowa = m_plansze.Plansza();
        // Each new page is filled from the current controls: the number examples, the creation
        // summary, or the deletion summary with the count from UsunPytaj.
        if (nowa == u"NumSklad")
            NumeryPrzyklad();
        else if (nowa == u"Sprawdz")
            ParametrySprawdz();
        else if (nowa == u"SprawdzUsun")
            UsunSprawdz(m_ilosc);
    }
    Pokaz();
    // Dalej takes focus by default; the pages below move it to their first field, but only while
    // the wizard has not ended.
    ui->cmdDalej->setFocus();
    const QString nowa = m_plansze.Plansza();
    if (!m_plansze.Koniec()) {
        if (nowa == u"Nowy")
            ui->txtNazwa->setFocus();
        else if (nowa == u"Modyfikuj")
            ui->cmbRejestrMod->setFocus();
        else if (nowa == u"Usun")
            ui->cmbRejestrUsun->setFocus();
        else if (nowa == u"Dokumenty")
            ui->cmbRodzaj->setFocus();
    }
    MousePointerDefault();
}

void kreRejkvi::WsteczClick()
{
    MousePointerBusy();
    // Going back runs no page check and changes nothing stored.
    m_plansze.Wstecz();
    Pokaz();
    if (m_plansze.Plansza() == u"Dokumenty")
        ui->cmbRodzaj->setFocus();
    MousePointerDefault();
}

void kreRejkvi::ParametryPrzekaz()
{
    const qint32 klucz = ui->cmbRejestrMod->Value().toInt();
    // Rights are checked for the chosen register. An open parameters dialog is unloaded first, and
    // if it refuses to unload, nothing happens.
    if (!RejestrEdycjaDozwolona(klucz))
        return;
    QWidget* okno = nullptr;
    if (FormFind(QStringLiteral("dlgParRejKvi"), okno) && !FormUnload(okno))
        return;
    // The dialog is owned by the wizard's parent, and the wizard is ended with Accepted before the
    // dialog runs modally, so the dialog does not hang on the wizard being disposed of.
    QWidget* wlasciciel = parentWidget();
    auto* dlg = new dlgParRejKvi(wlasciciel);
    FormLoad(dlg);
    dlg->SetNumRejestr(klucz);
    dlg->RejestrChange();
    done(QDialog::Accepted);
    // The dialog may be destroyed while modal; only a live one is forgotten by the registry and
    // deleted later.
    QPointer<dlgParRejKvi> straz(dlg);
    FormShowModal(dlg, wlasciciel);
    if (straz) {
        WindowRegistry::Forget(straz);
        straz->deleteLater();
    }
    MousePointerDefault();
}

void kreRejkvi::NumeryPrzyklad()
{
    const QString separator = wartosc(ui->cmbNumSeparator);
    // Nothing is shown while the separator is empty.
    if (separator.isEmpty())
        return;
    // The template is built by hand: the three values are joined, a non-empty suffix is added
    // after a slash, and every slash then becomes the separator. With Numer, /Miesiąc, /Rok[2],
    // suffix A and separator -, it becomes Numer-Miesiąc-Rok[2]-A.
    QString szablon = wartosc(ui->cmbNumS1) + wartosc(ui->cmbNumS2) + wartosc(ui->cmbNumS3);
    if (!ui->txtNumPo->text().isEmpty())
        szablon += QLatin1Char('/') + ui->txtNumPo->text();
    szablon.replace(QLatin1Char('/'), separator);
    const QDate dzis = Desktop().Now().date();
    // Two numbers are dated today and two in the next month. With monthly numbering the next month
    // restarts at 1; with any other numbering it goes on with 3 and 4.
    const QDate pozniej = NumerPrzykladNastepnyMiesiac(dzis);
    const bool miesieczna = ui->obNumMiesieczna->isChecked();
    const QStringList numery = {NumberUtworz(1, dzis, 1, 2, szablon), NumberUtworz(2, dzis, 1, 2, szablon),
                                NumberUtworz(miesieczna ? 1 : 3, pozniej, 1, 2, szablon),
                                NumberUtworz(miesieczna ? 2 : 4, pozniej, 1, 2, szablon)};
    ui->labPrzykNum->setText(QStringLiteral("Przykładowe numery:\n") + numery.join(QStringLiteral("; ")));
}

void kreRejkvi::ParametrySprawdz()
{
    // Summarizes the choices for the Sprawdz page. The numbering lines appear only with automatic
    // numbering, where continuity is yearly, in a group, or otherwise monthly.
    QStringList linie = {QStringLiteral("Nazwa rejestru: ") + ui->txtNazwa->text(),
                         QStringLiteral("Rodzaj: ") + ui->cmbRodzaj->Text()};
    const auto takNie = [](bool b) { return b ? QStringLiteral("Tak") : QStringLiteral("Nie"); };
    linie << QStringLiteral("Numeruj automatycznie: ") + takNie(ui->cbNumAuto->isChecked());
    if (ui->cbNumAuto->isChecked()) {
        linie << QStringLiteral("Ciągłość numeracji: ") +
                     (ui->obNumRoczna->isChecked()  ? QStringLiteral("Roczna")
                      : ui->obNumGrupa->isChecked() ? QStringLiteral("W grupie")
                                                    : QStringLiteral("Miesięczna"));
        linie << QStringLiteral("Edycja numeru: ") + takNie(ui->cbNumEdycja->isChecked());
        QStringList czesci;
        // The number's form lists the shown texts of the components that have a value, plus the
        // suffix, joined with a slash whatever separator was chosen.
        for (VorCombo* c : {ui->cmbNumS1, ui->cmbNumS2, ui->cmbNumS3})
            if (!wartosc(c).isEmpty())
                czesci << c->Text();
        if (!ui->txtNumPo->text().isEmpty())
            czesci << ui->txtNumPo->text();
        linie << QStringLiteral("Postać numeru: ") + czesci.join(QLatin1Char('/'));
    }
    linie << QStringLiteral("Początkowa grupa: ") + ui->cmbStartgkv->currentText()
          << QStringLiteral("Początkowy stan: ") + ui->cmbStartskv->currentText()
          << QStringLiteral("Początkowa jm.: ") + ui->cmbStartjed->currentText();
    ui->txtParam->setPlainText(linie.join(QLatin1Char('\n')));
}

void kreRejkvi::UsunSprawdz(qint32 ilosc)
{
    ui->txtParam->setPlainText(QStringLiteral("Rejestr: ") + ui->cmbRejestrUsun->Text() +
                               QStringLiteral("\nLiczba przedmiotów: ") + QString::number(ilosc) +
                               QStringLiteral("\nOperacja: Usunięcie rejestru."));
}

RejestrDane kreRejkvi::Dane() const
{
    // Collects the wizard's controls into a RejestrDane in the same way the parameters dialog
    // does; the template comes from NumerSzablonZloz with the chosen separator.
    RejestrDane d;
    d.nazwa = ui->txtNazwa->text();
    d.Rodzaj = wartosc(ui->cmbRodzaj);
    d.WysNumkvi = ui->cbNumkvi->isChecked();
    d.WysNumser = ui->cbNumser->isChecked();
    d.WysNumkat = ui->cbNumkat->isChecked();
    d.WysIlosc = ui->cbIlosc->isChecked();
    d.WysCena = ui->cbCena->isChecked();
    d.NumAuto = ui->cbNumAuto->isChecked();
    d.NumEdycja = ui->cbNumEdycja->isChecked();
    d.NumSzablon = NumerSzablonZloz(
        NumerSzablonPola{{ui->cmbNumS1, ui->cmbNumS2, ui->cmbNumS3}, ui->txtNumPo, ui->cmbNumSeparator},
        wartosc(ui->cmbNumSeparator));
    d.NumMiesieczna = ui->obNumMiesieczna->isChecked();
    d.NumGrupa = ui->obNumGrupa->isChecked();
    d.Startgkv = zKontrolki(ui->cmbStartgkv->Value());
    d.Startskv = zKontrolki(ui->cmbStartskv->Value());
    d.Startilosc = zKontrolki(ui->txtStartIlosc->Value());
    d.Startjed = zKontrolki(ui->cmbStartjed->Value());
    return d;
}

bool kreRejkvi::Utworz()
{
    try {
        // Returns true only when RejestrUtworz stored the row; rights are checked for key 0, as
        // for any new register.
        if (!RejestrEdycjaDozwolona(0))
            return false;
        qint32 nowy = 0;
        const RejestrWynik w = RejestrUtworz(Dane(), &nowy);
        // A duplicate name, compared without regard to letter case, gets a message with the
        // pointer reset first; other unstored results return false with no message here.
        if (w == RejestrWynik::Istnieje) {
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Rejestr o nazwie: ") + ui->txtNazwa->text() +
                    QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."),
                Msg::OK | Msg::Information);
        }
        if (w != RejestrWynik::Zapisany)
            return false;
        // The lists are refreshed first, so the new register is listed before it is chosen or the
        // current one is reloaded.
        RejestryListyOdswiez();
        // The first register becomes current at once; otherwise the current one stays.
        if (RejestrBiezacy.Indrkv == 0)
            RejestrWybierz(nowy);
        else
            RejestrZmiana();
        return true;
    } catch (...) {
        ErrorShow(blad("Utwórz"));
        return false;
    }
}

bool kreRejkvi::UsunRejestr(qint32 indrkv)
{
    try {
        if (!RejestrEdycjaDozwolona(indrkv))
            return false;
        // Only a NieWlasny result is a refusal here; any other result that did not throw counts as
        // deleted.
        if (RejestrUsun(indrkv) == RejestrWynik::NieWlasny) {
            Desktop().MsgBox(RejestrUsunWlasneTekst, Msg::OK | Msg::Exclamation);
            return false;
        }
        return true;
    } catch (...) {
        ErrorShow(blad("UsunRejestr"));
        return false;
    }
}

// The lists and the current register follow a deletion; a parameters dialog showing the deleted register
// is closed, and the item windows reload without their stored filters.
void kreRejkvi::PoUsunieciu(qint32 indrkv)
{
    // Failures are reported under the UsunRejestr name, and by then the deletion itself has
    // already succeeded.
    try {
        RejestryListyOdswiez();
        OdczytKviRejestr();
        QWidget* okno = nullptr;
        if (FormFind(QStringLiteral("dlgParRejKvi"), okno)) {
            auto* dlg = FormAs<dlgParRejKvi>(okno);
            // Only a parameters dialog showing the deleted key is unloaded; one showing another
            // register stays open.
            if (dlg && dlg->NumRejestr() == indrkv)
                FormUnload(okno);
        }
        // Each of the two item windows that is open and implements IKarRefresh is refreshed with
        // false and empty strings.
        for (const QString& nazwa : {QStringLiteral("karKVKAR"), QStringLiteral("karKVPAN")})
            if (FormFind(nazwa, okno))
                if (auto* k = FormAs<IKarRefresh>(okno))
                    k->KarRefresh(false, QString(), QString(), QString(), QString());
    } catch (...) {
        ErrorShow(blad("UsunRejestr"));
    }
}
