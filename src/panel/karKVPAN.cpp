/*
 * Builds and runs the operational panel: four panes side by side, each a box holding a bold
 * caption over its control (the employee list or one of three item trees) and added as one band of
 * a single-row band bar. The constructor builds the bands, wires the list's signals, creates the
 * tree handler, sizes the panel to the screen width and loads the settings. zaladuj reads the
 * stored band widths, pane visibility and list view, then refreshes the data; BaseChange runs it
 * again. Each resize goes through UstawRozmiar, which spreads the bar over the visible bands,
 * while eventFilter lays out each box's caption and control. The panel holds an item card
 * (FormDok) and an employee card (FormPra), closes them on close, register change and database
 * switch, and switches print and the list commands on activation.
 */
#include "karKVPAN.h"

#include "BandBar.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModPrgMenu.h"
#include "ModSysForm.h"
#include "ModSysLayout.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "OknoAktywacja.h"
#include "PanelDrzewoWidok.h"
#include "PanelPracownicy.h"
#include "PanelSprzetDrzewa.h"
#include "RejestrBiezacy.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"
#include "mdiMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The minimum width of every band.
constexpr int MinSzerokosc = 645; // twips
// The caption's height in twips; each control starts this far down its box.
constexpr int GoraKontrolki = 315;

// One pane's design: the object names of its box and caption, the caption text, and its minimum
// height and design width in twips.
struct Pasek
{
    const char* pbx;
    const char* lab;
    const char* opis;
    int minWysokosc;
    int szerokosc;
};

// Entry i is band i+1 of the bar, in the same order as kontrolki in the constructor and the chain
// in eventFilter, so Bands(3) and Bands(4) are the warehouse and bin panes.
const Pasek Paski[4] = {
    {"pbxPracownik", "labPracownik", "Pracownicy", 2535, 2865},
    {"pbxSprzet", "labSprzet", "Przedmioty pracownika", 1965, 5055},
    {"pbxMagazyn", "labMagazyn", "Magazyn", 1515, 2985},
    {"pbxKosz", "labKosz", "Kosz", 1515, 2085},
};

// The prefix is followed directly by the title, so "Kol " gives "Kol Panel operacyjny".
QString klucz(const char* nazwa)
{
    return QLatin1String(nazwa) + karKVPAN::Tytul();
}

// A stored pane switch: "1" shown, "0" hidden, anything else the default (shown).
bool widoczny(const QString& tekst)
{
    // Surrounding spaces are trimmed, so " 0 " also hides, while an empty value shows.
    return tekst.trimmed() != QLatin1String("0");
}

} // namespace

karKVPAN::karKVPAN(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("karKVPAN"));
    setWindowTitle(Tytul());
    setProperty("Tag", QStringLiteral("kartoteka"));
    setAutoFillBackground(true);
    m_aktywacja = std::make_unique<OknoAktywacja>(
        this, [this](bool on) { aktywuj(on); }, [] { return Tytul(); });

    m_cool = new BandBar(this);
    m_cool->setObjectName(QStringLiteral("CoolOkno"));
    m_cool->setSingleRow(true);
    // The list and the trees are created without a parent; the loop below reparents each into its
    // pane's box.
    m_lstPracownik = new PanelPracownicy;
    m_treeSprzet = new PanelDrzewoWidok(QStringLiteral("treeSprzet"));
    m_treeSprzet->setProperty("Tag", QStringLiteral("Przedmioty"));
    m_treeMagazyn = new PanelDrzewoWidok(QStringLiteral("treeMagazyn"));
    m_treeKosz = new PanelDrzewoWidok(QStringLiteral("treeKosz"));
    QWidget* kontrolki[4] = {m_lstPracownik, m_treeSprzet, m_treeMagazyn, m_treeKosz};

    QFont pogrubiona = font();
    pogrubiona.setBold(true);
    pogrubiona.setPointSizeF(9.75);
    for (int i = 0; i < 4; ++i) {
        auto* pbx = new QWidget;
        pbx->setObjectName(QLatin1String(Paski[i].pbx));
        m_lab[i] = new QLabel(QString::fromUtf8(Paski[i].opis), pbx);
        m_lab[i]->setObjectName(QLatin1String(Paski[i].lab));
        m_lab[i]->setFont(pogrubiona);
        // The caption is filtered for its double click, which maximises the pane.
        m_lab[i]->installEventFilter(this);
        kontrolki[i]->setParent(pbx);
        // The box is filtered for its resizes, on which eventFilter places the caption and the
        // control.
        pbx->installEventFilter(this);
        m_cool->addBand(pbx, Paski[i].szerokosc, MinSzerokosc, Paski[i].minWysokosc);
    }

    connect(m_lstPracownik, &PanelPracownicy::Wybor, this, &karKVPAN::lstPracownik_ItemClick);
    connect(m_lstPracownik, &PanelPracownicy::DwuKlik, this, &karKVPAN::lstPracownik_DblClick);
    connect(m_lstPracownik, &PanelPracownicy::Klawisz, this, &karKVPAN::lstPracownik_KeyDown);
    connect(m_lstPracownik, &PanelPracownicy::PrawyKlik, this, &karKVPAN::lstPracownik_MouseDown);
    // Created only after the list and the trees exist, since it works on them.
    m_sprzet = std::make_unique<PanelSprzetDrzewa>(*this);

    // The panel opens maximised: the bands are measured against the screen's width.
    resize(ScreenWidth(), 600);
    // Lays the bands out against the new width before zaladuj reads and spreads the stored widths.
    UstawRozmiar();
    zaladuj();
}

karKVPAN::~karKVPAN()
{
    // Runs only while active; deactivating switches off the list and print commands, and any error
    // is swallowed.
    if (m_aktywne)
        IgnoreErrors("a window being destroyed cannot report", [this] { aktywuj(false); });
}

QLabel* karKVPAN::Etykieta(int band) const
{
    // band counts from 1 like the bar's Bands; 0 or 5 gives nullptr.
    return band >= 1 && band <= 4 ? m_lab[band - 1] : nullptr;
}

// The load steps; BaseChange runs them again.
void karKVPAN::zaladuj()
{
    m_cool->Refresh();
    IgnoreErrors("the bands keep their design widths", [this] {
        // Stored widths are read only when the "Kol" switch is "1"; KarSaveParam writes that
        // switch from its opcja.
        if (RegRead(ProgramKey, klucz("Kol "), QStringLiteral("0")) == QLatin1String("1"))
            BarsRead(m_cool, Tytul(), 1);
    });
    RegParProgRead(klucz("Order "), QStringLiteral("1"));
    const QString widok = RegParProgRead(klucz("Widok "), QStringLiteral("0"));
    m_cool->Bands(3)->setVisible(
        widoczny(RegParProgRead(QStringLiteral("Widok Magazyn"), QStringLiteral("1"))));
    m_cool->Bands(4)->setVisible(widoczny(RegParProgRead(QStringLiteral("Widok Kosz"), QStringLiteral("1"))));
    PaneleRozloz();
    bool liczba = false;
    // A view that is not a number, or is 0 or less, leaves the list's current view.
    const int n = widok.trimmed().toInt(&liczba);
    if (liczba && n > 0)
        m_lstPracownik->UstawWidok(n);
    UstawKolumny();
    // Without a filter, so the three trees are rebuilt as well.
    KarRefresh(false);
    GridRefresh();
    MousePointerDefault();
}

void karKVPAN::UstawPraWidok(int widok)
{
    m_lstPracownik->UstawWidok(widok);
}

void karKVPAN::UstawPanel(bool zmienMagazyn, bool zmienKosz)
{
    if (zmienMagazyn)
        m_cool->Bands(3)->setVisible(!m_cool->Bands(3)->Visible());
    if (zmienKosz)
        m_cool->Bands(4)->setVisible(!m_cool->Bands(4)->Visible());
    PaneleRozloz();
}

void karKVPAN::KarSaveParam(const QString& opcja)
{
    // With "0" the next zaladuj skips the stored widths, so the design widths come back on
    // reopening, as the message says.
    if (opcja == QLatin1String("0"))
        Desktop().MsgBox(
            QStringLiteral(
                "Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna."),
            Msg::Information);
    RegParProgSet(klucz("Order "), QString::number(m_lstPracownik->KolumnaSortu()));
    RegParProgSet(klucz("Widok "), QString::number(m_lstPracownik->Widok()));
    BarsSave(m_cool, Tytul());
    RegSave(ProgramKey, klucz("Kol "), opcja);
    RegParProgSet(QStringLiteral("Widok Magazyn"),
                  m_cool->Bands(3)->Visible() ? QStringLiteral("1") : QStringLiteral("0"));
    RegParProgSet(QStringLiteral("Widok Kosz"),
                  m_cool->Bands(4)->Visible() ? QStringLiteral("1") : QStringLiteral("0"));
}

void karKVPAN::GridRefresh()
{
    // A size that is not a number reads as 0 and leaves every font unchanged.
    const double rozmiar = FontKartoteka.toDouble();
    if (rozmiar <= 0)
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_treeKosz), static_cast<QWidget*>(m_treeMagazyn),
                       static_cast<QWidget*>(m_treeSprzet), static_cast<QWidget*>(m_lstPracownik)}) {
        QFont f = w->font();
        f.setPointSizeF(rozmiar);
        w->setFont(f);
        w->update();
    }
}

void karKVPAN::kartyZamknij(bool pracownik)
{
    if (FormDok)
        WindowRegistry::Unload(FormDok);
    FormDok = nullptr;
    if (pracownik) {
        if (FormPra)
            WindowRegistry::Unload(FormPra);
        FormPra = nullptr;
    }
}

// Closes the held item card asking about its unsaved edits; false when the user keeps it.
bool karKVPAN::kartaPrzedmiotuZamknij()
{
    // A held window that is not a dokKVKAR, or none at all, is dropped without asking.
    if (auto* karta = qobject_cast<dokKVKAR*>(FormDok.data()); karta && !karta->Zamknij())
        return false;
    FormDok = nullptr;
    return true;
}

// The item commands opened the card: the panel holds it when the card is its own.
void karKVPAN::kartaPrzedmiotuTrzymaj()
{
    QWidget* w = nullptr;
    // A found card is held only when its KarParent is this panel, so a card opened from another
    // window is not closed with this one.
    if (FormFind(QStringLiteral("dokKVKAR"), w))
        if (auto* karta = qobject_cast<dokKVKAR*>(w); karta && karta->KarParent == this)
            FormDok = karta;
}

bool karKVPAN::RejestrZmianaPrzed()
{
    return kartaPrzedmiotuZamknij();
}

void karKVPAN::BaseChange()
{
    zaladuj();
    kartyZamknij(true);
    MousePointerDefault();
}

void karKVPAN::RejestrChange()
{
    // The paste buffer is cleared on a register change.
    copy_indkvi = 0;
    UstawKolumny();
    // The employee tree shows the selected employee, or stays empty when the list is empty; the
    // warehouse tree's owner is 0 and the bin's -1. Only the item card is closed.
    if (m_lstPracownik->Liczba() > 0)
        RefreshTree(m_treeSprzet, m_lstPracownik->WybranyKlucz(), 0);
    else
        RefreshTree(m_treeSprzet, 0, 0);
    RefreshTree(m_treeMagazyn, 0, 0);
    RefreshTree(m_treeKosz, -1, 0);
    kartyZamknij(false);
    KomendyPonow();
}

void karKVPAN::KomendyPonow()
{
    if (m_aktywne)
        PrintEnable(!UprCheck(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv));
}

// The bands after the pane give way in the one row of the bar, down to their minimum widths.
void karKVPAN::MaksymalizujPanel(int band)
{
    BandBarBand* ten = m_cool->Bands(band);
    // A band number the bar does not have does nothing.
    if (!ten)
        return;
    for (int i = 1; i < band; ++i)
        m_cool->Bands(i)->setWidth(0);
    ten->setWidth(PixelsToTwipsX(width()));
}

// The shown panes share the window's width in the proportion of their widths (the design's, the saved
// or the dragged ones), each at least its minimum, so that no pane is left with the whole rest.
void karKVPAN::PaneleRozloz()
{
    // Example: visible widths 2865, 5055 and 2985 sum to 10905; with a window of 21810 twips skala
    // is 2, giving 5730, 10110 and 5970. A scaled width below MinWidth is raised to it, so the sum
    // can exceed the window.
    int suma = 0;
    for (int i = 1; i <= m_cool->count(); ++i)
        if (m_cool->Bands(i)->Visible())
            suma += m_cool->Bands(i)->Width();
    // Nothing to spread when no band is visible or the panel has no width yet.
    if (suma <= 0 || width() <= 0)
        return;
    const double skala = double(PixelsToTwipsX(width())) / suma;
    for (int i = 1; i <= m_cool->count(); ++i) {
        BandBarBand* b = m_cool->Bands(i);
        if (b->Visible())
            b->setWidth(std::max(b->MinWidth(), int(b->Width() * skala)));
    }
}

void karKVPAN::UstawRozmiar()
{
    // Widths are spread first; then every band's minimum height is set to the window height in
    // twips so the single row fills the panel, and only then does the bar get the full height.
    IgnoreErrors("the panes keep their sizes when the window cannot give them", [this] {
        PaneleRozloz();
        m_cool->setGeometry(0, 0, width(), m_cool->height());
        const int wysokosc = PixelsToTwipsY(height());
        for (int i = 1; i <= m_cool->count(); ++i)
            m_cool->Bands(i)->setMinHeight(wysokosc);
        m_cool->setGeometry(0, 0, width(), height());
    });
}

void karKVPAN::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UstawRozmiar();
}

bool karKVPAN::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // A pane: the caption on top, the control below it.
        auto* pbx = qobject_cast<QWidget*>(watched);
        // Only the box that parents a caption matches; any other watched object that resizes, such
        // as a caption, matches none.
        for (int i = 0; i < 4 && pbx; ++i) {
            if (m_lab[i]->parentWidget() != pbx)
                continue;
            const int gora = TwipsToPixelsY(GoraKontrolki);
            m_lab[i]->setGeometry(0, 0, pbx->width(), gora);
            QWidget* kontrolka = i == 0   ? static_cast<QWidget*>(m_lstPracownik)
                                 : i == 1 ? m_treeSprzet
                                 : i == 2 ? m_treeMagazyn
                                          : m_treeKosz;
            // Clamped to 0 when the box is shorter than the caption.
            kontrolka->setGeometry(0, gora, pbx->width(), std::max(0, pbx->height() - gora));
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 4; ++i)
            if (watched == m_lab[i]) {
                MaksymalizujPanel(i + 1);
                // The double click is consumed here.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void karKVPAN::aktywuj(bool on)
{
    // A repeated state does nothing, so commands are switched once per change.
    if (on == m_aktywne)
        return;
    m_aktywne = on;
    if (on) {
        // Activation brings the register combo of the MDI menu to the front.
        if (mdiMenu* m = mdiMenu::Instance(); m && m->cmbKviRejestr())
            m->cmbKviRejestr()->raise();
        if (!UprCheck(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv))
            PrintEnable(true);
    } else {
        ListCommandsEnable(false, false);
        PrintEnable(false);
    }
}

void karKVPAN::closeEvent(QCloseEvent* event)
{
    try {
        // When the user keeps the item card with its edits, the close is refused and nothing else
        // is closed.
        if (!kartaPrzedmiotuZamknij()) {
            event->ignore();
            return;
        }
        kartyZamknij(true);
        aktywuj(false);
    } catch (...) {
        // Any exception is reported under the title with ":Form_Unload", and the close still goes
        // on.
        ErrorShow(Tytul() + QStringLiteral(":Form_Unload"));
    }
    QWidget::closeEvent(event);
}
