/*
 * A base list window: a band bar above a data grid bound to m_data. Subclasses build it through
 * DodajPasek, DodajPrzyciski and DodajKolumny, then load it with Zaladuj. KarRefresh merges the
 * stored filter with the quick filter and passes them to odswiez. odswiez builds the SELECT,
 * refreshes the grid and records what it showed, so that a failed query can put that back.
 * Activation updates the edit buttons, calls the process-wide activation hook and reports the
 * filter in the status bar. Order, bands and column widths are saved under the caption by
 * KarSaveParam and read back in Zaladuj.
 */
#include "KartotekaOkno.h"

#include "BandBar.h"
#include "BandBarBand.h"
#include "DataGrid.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IMainWindow.h"
#include "KartotekaFiltr.h"
#include "ModSysGrid.h"
#include "ModSysLayout.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "OknoAktywacja.h"
#include "Twips.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Function-local statics shared by every list window: one hook each, replaced by every later
// AktywacjaSet or PopupSet call.
KartotekaOkno::Aktywacja& aktywacjaHook()
{
    static KartotekaOkno::Aktywacja hook;
    return hook;
}

KartotekaOkno::Popup& popupHook()
{
    static KartotekaOkno::Popup hook;
    return hook;
}

} // namespace

void KartotekaOkno::AktywacjaSet(Aktywacja hook)
{
    aktywacjaHook() = std::move(hook);
}

void KartotekaOkno::PopupSet(Popup hook)
{
    popupHook() = std::move(hook);
}

KartotekaOkno::KartotekaOkno(const QString& formName, const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setProperty("Tag", QStringLiteral("kartoteka"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // OknoAktywacja gets a callback into aktywuj and one that gives the current caption.
    m_aktywacja = std::make_unique<OknoAktywacja>(
        this, [this](bool on) { aktywuj(on); }, [this] { return m_caption; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new BandBar(this);
    m_grid = new DataGrid(this);
    m_grid->setDataSource(&m_data);
    layout->addWidget(m_bar);
    layout->addWidget(m_grid, 1);

    connect(m_grid, &DataGrid::HeadClick, this, &KartotekaOkno::onHeadClick);
    // A column the user sized keeps its width: from then on nothing is fitted again.
    connect(m_grid, &DataGrid::ColResize, this, [this] { m_szerokosciUzytkownika = true; });
    connect(m_grid, &DataGrid::DblClick, this, [this] { cmdPopraw_Click(); });
    // A plain Enter does nothing here; only with bit value 2 of shift set does it open the row, as
    // a double click does.
    connect(m_grid, &DataGrid::KeyDown, this, [this](int key, int shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & 2))
            cmdPopraw_Click();
    });
    // Only the button and y coordinate reach the pop-up hook; with no hook installed, a mouse
    // press shows nothing.
    connect(m_grid, &DataGrid::MouseDown, this, [this](int button, int, int, int y) {
        if (popupHook())
            popupHook()(*this, button, y);
    });
}

KartotekaOkno::~KartotekaOkno()
{
    // Only a window still active is deactivated here, so the hook sees the matching off call;
    // errors are swallowed because none can be shown now.
    if (m_aktywne)
        IgnoreErrors("a window being destroyed cannot report", [this] { aktywuj(false); });
}

QWidget* KartotekaOkno::DodajPasek(const QString& name, const QString& caption, QWidget* control,
                                   int widthTwips)
{
    auto* box = new QWidget(m_bar);
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(1);
    // With no caption there is no label and the width stays as given; otherwise the band widens to
    // the label's hint plus 16 pixels, in twips.
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, box);
        label->setBuddy(control);
        l->addWidget(label);
        // The band shows its whole caption.
        widthTwips = std::max(widthTwips, PixelsToTwipsX(label->sizeHint().width() + 16));
    }
    control->setParent(box);
    l->addWidget(control);
    m_bar->addBand(box, widthTwips, 600);
    return box;
}

KartotekaOkno::Przyciski KartotekaOkno::DodajPrzyciski(int widthTwips)
{
    // The strip has no parent until DodajPasek moves it into the band box with setParent.
    auto* pasek = new QWidget;
    auto* hl = new QHBoxLayout(pasek);
    hl->setContentsMargins(0, 0, 0, 0);
    const auto przycisk = [pasek, hl](const char* name, const QString& text) {
        auto* b = new QPushButton(text, pasek);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        hl->addWidget(b);
        return b;
    };
    Przyciski p;
    p.wybierz = przycisk("cmdWybierz", QStringLiteral("Wybierz"));
    p.nowy = przycisk("cmdNowy", QStringLiteral("&Nowy"));
    p.popraw = przycisk("cmdPopraw", QStringLiteral("&Popraw"));
    p.usun = przycisk("cmdUsun", QStringLiteral("&Usuń"));
    p.zamknij = przycisk("cmdZamknij", QStringLiteral("Z&amknij"));
    DodajPasek(QStringLiteral("pboxButtons"), QString(), pasek, widthTwips);
    // Wybierz reloads with UseFilter false, which also forgets the stored filter. Zamknij unloads
    // through WindowRegistry rather than a plain close.
    connect(p.wybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(p.zamknij, &QPushButton::clicked, this, [this] { WindowRegistry::Unload(this); });
    // Kept so that komendyEdycjiUstaw can enable the buttons later; before this call they are null
    // and skipped there.
    m_przyciski = p;
    return p;
}

bool KartotekaOkno::EdycjaSprawdz() const
{
    if (MozeEdytowac())
        return true;
    Desktop().MsgBox(OdmowaTekst(), Msg::OK | Msg::Exclamation);
    return false;
}

void KartotekaOkno::komendyEdycjiUstaw()
{
    // Nowy follows MozeDodawac, Popraw and Usun follow MozeEdytowac; Wybierz and Zamknij are never
    // changed.
    const bool edycja = MozeEdytowac();
    if (m_przyciski.nowy)
        m_przyciski.nowy->setEnabled(MozeDodawac());
    for (QPushButton* b : {m_przyciski.popraw, m_przyciski.usun})
        if (b)
            b->setEnabled(edycja);
}

void KartotekaOkno::DodajKolumny(std::initializer_list<Kolumna> kolumny)
{
    const QFontMetrics naglowek = m_grid->horizontalHeader()->fontMetrics();
    for (const Kolumna& k : kolumny) {
        const QString tytul = QString::fromUtf8(k.caption);
        // A width of 0 or less stays 0. Otherwise the design width grows to fit the header text
        // plus 16 pixels, and it is stored by column index for KolumnyDopasuj.
        const int szerokosc =
            k.width > 0 ? std::max(k.width, PixelsToTwipsX(naglowek.horizontalAdvance(tytul) + 16)) : 0;
        m_grid->addColumn(tytul, QLatin1String(k.field), szerokosc, QLatin1String(k.format));
        m_szerokosciProjektu.append(szerokosc);
    }
}

void KartotekaOkno::KolumnyDopasuj()
{
    if (m_szerokosciUzytkownika)
        return;
    // The window opens maximised: before it is shown the screen stands for its width.
    const int okno = m_grid->isVisible() ? m_grid->viewport()->width() : ScreenWidth();
    // Each fitted column restarts from its design width before FitColumn. Only the name column
    // gets the window width as the second argument, the others 0.
    QList<int> kolumny = m_dopasowane;
    if (m_kolumnaNazwy >= 0)
        kolumny.append(m_kolumnaNazwy);
    for (const int kolumna : std::as_const(kolumny)) {
        DataGridColumn* c = m_grid->Columns(kolumna);
        // Hidden columns and columns with no design width keep the width they have.
        if (!c || !c->Visible() || kolumna >= m_szerokosciProjektu.size())
            continue;
        c->setWidth(m_szerokosciProjektu.at(kolumna));
        m_grid->FitColumn(kolumna, kolumna == m_kolumnaNazwy ? std::max(1, okno) : 0);
    }
}

QStringList KartotekaOkno::PolaFiltra() const
{
    return KarPolaListy(PolaSelect());
}

void KartotekaOkno::Zaladuj()
{
    // The list opens maximised: the bands are measured against the screen's width, not the unshown bar's.
    if (m_bar->width() < ScreenWidth())
        m_bar->resize(ScreenWidth(), m_bar->height());
    // ColumnsSetWidth's result marks the widths as the user's, which turns off KolumnyDopasuj for
    // this window.
    BarsRead(m_bar, m_caption, 1);
    m_szerokosciUzytkownika = ColumnsSetWidth(m_grid, m_caption);
    const QString zapisany = RegParProgRead(QStringLiteral("Order ") + m_caption, QStringLiteral("1"));
    // When the check gives "1" for a saved order that was neither "1" nor blank, the saved order
    // was refused, and the user is told the list sorts by the first column.
    KarOrder = GridOrderCheck(zapisany, m_grid->ColumnsCount());
    if (KarOrder == QLatin1String("1") && zapisany.trimmed() != QLatin1String("1") &&
        !zapisany.trimmed().isEmpty())
        Desktop().MsgBox(QStringLiteral("Zapamiętany porządek sortowania listy jest niepoprawny. "
                                        "Lista zostanie posortowana według pierwszej kolumny."),
                         Msg::Exclamation);
    // Taken before PolaczBaze, so a reconnection during the loading below can be noticed
    // afterwards.
    const quint64 polaczenie = BazaPolaczenieNumer();
    PolaczBaze();
    komendyEdycjiUstaw();
    KarRefresh(false);
    GridRefresh();
    KolumnyDopasuj();
    QCoreApplication::processEvents();
    // The database was connected again while the window loaded, before the window was loaded and could
    // hear of it (the repair offered when its rows met damage): it reads the file as it is now.
    if (BazaPolaczenieNumer() != polaczenie)
        BaseChange();
    MousePointerDefault();
}

void KartotekaOkno::KarRefresh(bool UseFilter, const QString& Query, const QString&, const QString& opisFiltr,
                               const QString& nazwaFiltr)
{
    // Empty arguments keep the current description, query and name, so KarRefresh(true) applies
    // the stored filter again.
    if (!opisFiltr.isEmpty())
        FiltrOpisTxt = opisFiltr;
    if (!Query.isEmpty())
        FiltrQuery = Query;
    if (!nazwaFiltr.isEmpty())
        FiltrNazwa = nazwaFiltr;
    KarFiltrWiazany filtr;
    // Both calls read the same text against the list's own fields. The rebuilt text replaces
    // FiltrQuery; a refused filter is dropped with a message and the list loads without it.
    if (UseFilter && !FiltrQuery.isEmpty()) {
        const std::optional<QString> sprawdzony = KarFiltrSprawdz(FiltrQuery, PolaFiltra());
        const std::optional<KarFiltrWiazany> wiazany = KarFiltrWiaz(FiltrQuery, PolaFiltra());
        if (sprawdzony && wiazany) {
            FiltrQuery = *sprawdzony;
            filtr = *wiazany;
        } else {
            UseFilter = false;
            Desktop().MsgBox(QStringLiteral("Filtr \"") + FiltrNazwa +
                                 QStringLiteral("\" jest niepoprawny i nie zostanie użyty."),
                             Msg::Exclamation);
        }
    }
    if (!UseFilter || FiltrQuery.isEmpty())
        filtr = {};
    // Turning the filter off forgets its query, description and name and restores the plain title.
    if (!UseFilter) {
        FiltrQuery.clear();
        FiltrOpisTxt.clear();
        FiltrNazwa.clear();
        setWindowTitle(m_caption);
    }
    // Only a failure with a stored filter is retried without it; a failure with no filter was
    // already reported by odswiez. The name is copied before it is cleared so the message can
    // still show it.
    if (!odswiez(filtr) && !filtr.sql.isEmpty()) {
        // The stored filter made the query fail: the list is shown without it.
        const QString nazwa = FiltrNazwa;
        FiltrQuery.clear();
        FiltrOpisTxt.clear();
        FiltrNazwa.clear();
        setWindowTitle(m_caption);
        Desktop().MsgBox(QStringLiteral("Filtr \"") + nazwa +
                             QStringLiteral("\" nie może zostać użyty. Lista zostanie pokazana bez niego."),
                         Msg::Exclamation);
        odswiez({});
    }
}

bool KartotekaOkno::odswiez(const KarFiltrWiazany& filtr)
{
    try {
        MousePointerBusy();
        KarOpis.clear();
        // FiltrSzybki gives the quick-filter text and fills KarOpis; the bound stored filter
        // follows it, and both come after ZrodloWhere.
        const QString tail = FiltrSzybki(KarOpis) + filtr.sql;
        QList<jet::Value> params;
        for (const QVariant& v : filtr.params)
            params << jet::Value::fromVariant(v);
        // The key ends the order, so that every row has one place and the last rows can be read from the
        // end without the rows between.
        const QString select =
            QStringLiteral("SELECT ") + PolaSelect().join(QStringLiteral(", ")) + ZrodloWhere() + tail;
        // Each item of the order is checked for column 1 as its first word: "3 DESC" is sent as "3
        // DESC, 1", while "1 DESC" or "2, 1" go as they are.
        bool kluczWPorzadku = false;
        for (const QString& t : KarOrder.split(QLatin1Char(',')))
            kluczWPorzadku =
                kluczWPorzadku || t.trimmed().section(QLatin1Char(' '), 0, 0) == QLatin1String("1");
        // A stored filter may test any column: the rows are then counted over the list's query.
        m_data.setRecordSource(select, kluczWPorzadku ? KarOrder : KarOrder + QStringLiteral(", 1"), params,
                               filtr.sql.isEmpty() ? LiczenieSzybkie() : QString());
        const QString sql = m_data.RecordSource();
        // The leftmost visible column is kept across Refresh, so the grid does not scroll back
        // horizontally.
        const int left = m_grid->LeftCol();
        m_data.Refresh();
        m_grid->setLeftCol(left);
        KluczDopasuj(true);
        porzadekPokaz();
        // From here on everything recorded describes the rows now shown; the catch block uses it
        // to put the data control back after a failed query.
        m_warunek = tail;
        m_parametry = params;
        m_pokazane = {sql, params};
        m_pokazaneSelect = m_data.Select();
        m_pokazanePorzadek = m_data.Order();
        m_pokazaneLiczenie = m_data.CountQuery();
        m_porzadekPokazany = KarOrder;
        SumyOdswiez();
        LiczbaOdswiez();
        if (MainWindow())
            StatusFiltr(FiltrQuery, FiltrNazwa, this);
        MousePointerDefault();
        return true;
    } catch (...) {
        // The grid keeps the rows it showed, and the data control the query they came from.
        if (m_pokazaneSelect.isEmpty())
            m_data.setRecordSource(m_pokazane.sql, m_pokazane.params);
        else
            m_data.setRecordSource(m_pokazaneSelect, m_pokazanePorzadek, m_pokazane.params,
                                   m_pokazaneLiczenie);
        // The order and the header's sort mark stay those of the rows shown.
        if (!m_porzadekPokazany.isEmpty()) {
            KarOrder = m_porzadekPokazany;
            porzadekPokaz();
        }
        MousePointerDefault();
        // The error is shown under the caption, and false lets KarRefresh retry without the stored
        // filter.
        ErrorShow(m_caption + QStringLiteral(":KarRefresh"));
        return false;
    }
}

void KartotekaOkno::KluczDopasuj(bool czytaj)
{
    // With czytaj false the widest key last read is reused without asking for it again; an empty
    // value leaves column 0 as it is.
    if (czytaj)
        m_kluczNajszerszy = KluczNajszerszy();
    if (!m_kluczNajszerszy.isEmpty())
        m_grid->FitColumnText(0, m_kluczNajszerszy);
}

void KartotekaOkno::KarRefreshRow(const QString& opcja, const QVariant& key, qint32)
{
    // The row before the refresh keeps the found record on the same screen row: if it moved from
    // row 4 to row 9, the grid scrolls by 5. A "Nowy" record, or a key with no match, is not
    // scrolled to.
    const int rowBefore = m_grid->Row();
    KarRefresh(true);
    DataRecordset* rs = m_data.Recordset();
    if (!rs)
        return;
    MousePointerBusy();
    rs->FindKey(PoleKlucza(), key);
    if (!rs->NoMatch() && opcja != QLatin1String("Nowy")) {
        const int rowAfter = m_grid->Row();
        if (rowBefore >= 0 && rowAfter >= 0 && rowAfter != rowBefore)
            m_grid->Scroll(0, rowAfter - rowBefore);
    }
    MousePointerDefault();
}

void KartotekaOkno::KarSaveParam(const QString& opcja)
{
    // Option "0" restores the standard order and reloads. Every option then saves the order, the
    // bands and the widths under the caption.
    if (opcja == QLatin1String("0")) {
        KarOrder = PorzadekStandardowy();
        KarRefresh(true);
        Desktop().MsgBox(
            QStringLiteral(
                "Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna."),
            Msg::Information);
    }
    RegParProgSet(QStringLiteral("Order ") + m_caption, KarOrder);
    BarsSave(m_bar, m_caption);
    ColumnsSaveWidth(m_grid, m_caption, opcja);
}

void KartotekaOkno::GridRefresh()
{
    // Text that does not parse, or 0, leaves the grid font alone; "9.5" sets 9.5 points.
    const double size = FontSlownik.toDouble();
    if (size > 0) {
        QFont f = m_grid->font();
        f.setPointSizeF(size);
        m_grid->setFont(f);
        m_grid->update();
    }
}

QVariant KartotekaOkno::KluczBiezacy() const
{
    DataRecordset* rs = m_data.Recordset();
    // No recordset, or no current row (position below 0), gives an invalid QVariant.
    if (!rs || rs->AbsolutePosition() < 0)
        return QVariant();
    return rs->Fields(PoleKlucza());
}

void KartotekaOkno::porzadekPokaz()
{
    // The header marks the column of the first item of the order, "3 DESC, 1" marking the third descending.
    const QStringList pierwszy = KarOrder.section(u',', 0, 0).split(u' ', Qt::SkipEmptyParts);
    // An empty order gives toInt 0, so kolumna is -1 and the sort mark is hidden; "2 DESC" marks
    // the second column descending.
    const int kolumna = pierwszy.isEmpty() ? 0 : pierwszy.first().toInt() - 1;
    QHeaderView* naglowek = m_grid->horizontalHeader();
    if (kolumna < 0 || kolumna >= m_grid->ColumnsCount()) {
        naglowek->setSortIndicatorShown(false);
        return;
    }
    const bool malejaco =
        pierwszy.size() > 1 && pierwszy.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    naglowek->setSortIndicator(kolumna, malejaco ? Qt::DescendingOrder : Qt::AscendingOrder);
    naglowek->setSortIndicatorShown(true);
}

void KartotekaOkno::onHeadClick(int col)
{
    // GridSortOrder rewrites KarOrder from the clicked column and the selected column range, after
    // which the list reloads with the stored filter.
    IgnoreErrors("a header click that fails leaves the order as it was", [&] {
        GridSortOrder(KarOrder, col, m_grid->SelStartCol(), m_grid->SelEndCol());
        m_grid->ClearSelCols();
        KarRefresh(true);
    });
}

void KartotekaOkno::aktywuj(bool on)
{
    // A repeated call with the same state does nothing, so the hook sees each change once.
    if (on == m_aktywne)
        return;
    m_aktywne = on;
    if (on)
        komendyEdycjiUstaw();
    if (aktywacjaHook())
        aktywacjaHook()(*this, on);
    if (on && MainWindow())
        StatusFiltr(FiltrQuery, FiltrNazwa, this);
}

void KartotekaOkno::KomendyPonow()
{
    // The buttons follow the current rights again; the hook is run again only for the active
    // window, so what it set on activation is refreshed.
    komendyEdycjiUstaw();
    if (m_aktywne && aktywacjaHook())
        aktywacjaHook()(*this, true);
}

void KartotekaOkno::keyPressEvent(QKeyEvent* event)
{
    // Escape unloads through WindowRegistry, and the base class never sees the key.
    if (event->key() == Qt::Key_Escape) {
        WindowRegistry::Unload(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void KartotekaOkno::closeEvent(QCloseEvent* event)
{
    try {
        // Deactivating here clears m_aktywne, so the destructor does not repeat it; a failure is
        // shown but does not stop the close.
        aktywuj(false);
    } catch (...) {
        ErrorShow(m_caption + QStringLiteral(":Form_Unload"));
    }
    QWidget::closeEvent(event);
}
