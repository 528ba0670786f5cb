#pragma once

#include "DataControl.h"
#include "IBaseChange.h"
#include "IGridRefresh.h"
#include "IKarRefresh.h"
#include "IKarRefreshRow.h"
#include "IKarSaveParam.h"
#include "IKomendyOkna.h"
#include "IListCommands.h"
#include "IListWindow.h"
#include "KartotekaFiltr.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

class OknoAktywacja;
class BandBar;
class DataGrid;
class QPushButton;
class QVBoxLayout;

// The base of the list windows inside the main window: a band bar of quick filters and buttons over a data
// grid on a data control. It builds the list query from the window's SELECT list, its FROM and WHERE text,
// the quick-filter terms and the stored filter (checked and rebuilt), orders it by the sort order that header
// clicks change, keeps the layout under the window's caption, follows a saved row, and tells the main window
// when it becomes active (through the hooks the shell installs).
class KartotekaOkno : public QWidget,
                      public IListWindow,
                      public IKarRefresh,
                      public IKarRefreshRow,
                      public IKarSaveParam,
                      public IGridRefresh,
                      public IListCommands,
                      public IBaseChange,
                      public IKomendyOkna
{
    Q_OBJECT
public:
    // Called when a list window becomes active (true) or stops being active (false), and on a mouse button
    // pressed in the grid (button 1 left, 2 right; y in twips from the grid's top) for its pop-up menu;
    // installed by the shell side.
    using Aktywacja = std::function<void(KartotekaOkno& okno, bool aktywne)>;
    using Popup = std::function<void(KartotekaOkno& okno, int button, int yTwips)>;
    static void AktywacjaSet(Aktywacja hook);
    static void PopupSet(Popup hook);

    ~KartotekaOkno() override;

    // IListWindow
    QString FiltrOpis() const override { return KarOpis + FiltrOpisTxt; }
    DataGrid* grid() const override { return m_grid; }
    DataControl* DataSource() const override { return const_cast<DataControl*>(&m_data); }

    // IKarRefresh: quick filters, then the stored filter (when it passes the check), then the order.
    void KarRefresh(bool UseFilter, const QString& Query = QString(), const QString& QueryHaving = QString(),
                    const QString& opisFiltr = QString(), const QString& nazwaFiltr = QString()) override;
    // IKarRefreshRow: reloads keeping the stored filter and makes the row with the key current, at the same
    // height on the screen unless opcja is "Nowy".
    void KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi = 0) override;
    // IKarSaveParam
    void KarSaveParam(const QString& opcja) override;
    // IGridRefresh: the font size of "Rozmiar czcionki slownika" when above 0.
    void GridRefresh() override;

    // The state the filters and the sort order are in.
    QString Order() const { return KarOrder; }
    QString FiltrQueryTekst() const { return FiltrQuery; }
    QString FiltrNazwaTekst() const { return FiltrNazwa; }
    // IListWindow: the fields a stored filter may test: the SELECT list in lower case without aliases.
    QStringList PolaFiltra() const override;
    // IListWindow: the query of the last reload that succeeded.
    ListaZapytanie Zapytanie() const override { return m_pokazane; }
    // Whether the current user may edit in this window (new, edit, delete, print).
    virtual bool MozeEdytowac() const = 0;
    // Whether "Nowy" is offered: as MozeEdytowac unless the window's command asks for what is missing.
    virtual bool MozeDodawac() const { return MozeEdytowac(); }
    // What a user who may not edit here is told when an editing command still reaches the window.
    virtual QString OdmowaTekst() const = 0;
    // IKomendyOkna: the activation hook runs again while the window is active.
    void KomendyPonow() override;

protected:
    KartotekaOkno(const QString& formName, const QString& caption, QWidget* parent = nullptr);

    // The SELECT list, one item per grid column in order.
    virtual QStringList PolaSelect() const = 0;
    // " FROM ... WHERE <a term> ": the quick-filter terms (" AND ...") follow it.
    virtual QString ZrodloWhere() const = 0;
    // The quick-filter terms and their description ("Grupa = ...; ").
    virtual QString FiltrSzybki(QString& opis) const = 0;
    // A query counting the rows under the quick filters alone, quicker than a count over the list's
    // query; empty: the rows are counted over the list's query.
    virtual QString LiczenieSzybkie() const { return QString(); }
    // The name of the key field (first column).
    virtual QString PoleKlucza() const = 0;
    // Connects the data control and the selectors to the working database.
    virtual void PolaczBaze() = 0;

    // The Load steps: layout, order, database, first reading, fonts.
    void Zaladuj();
    // Adds a band holding a control with a caption above it (or a row of buttons when caption is empty).
    QWidget* DodajPasek(const QString& name, const QString& caption, QWidget* control, int widthTwips);
    // The list's buttons "Wybierz" (reload), "Nowy", "Popraw", "Usuń" and "Zamknij" (close) in one band.
    struct Przyciski
    {
        QPushButton* wybierz = nullptr;
        QPushButton* nowy = nullptr;
        QPushButton* popraw = nullptr;
        QPushButton* usun = nullptr;
        QPushButton* zamknij = nullptr;
    };
    Przyciski DodajPrzyciski(int widthTwips);
    // A column of the grid: caption, field, width in twips (0 hidden) and display format.
    struct Kolumna
    {
        const char* caption;
        const char* field;
        int width;
        const char* format;
    };
    // True when the user may edit here; otherwise tells him why (OdmowaTekst) and gives false.
    bool EdycjaSprawdz() const;
    // Adds the grid's columns; a shown column is at least as wide as its caption.
    void DodajKolumny(std::initializer_list<Kolumna> kolumny);
    // The columns (by number) that widen to their texts when the window opens, unless the user's stored
    // widths are in force: names and short states, which a fixed width would cut. The name column (-1:
    // none) widens to its texts too, but no wider than the window.
    void KolumnyDopasowane(std::initializer_list<int> kolumny, int nazwa = -1)
    {
        m_dopasowane = kolumny;
        m_kolumnaNazwy = nazwa;
    }
    // Fits those columns to the rows now shown, from their design widths, as the opening does; nothing
    // once the user's widths are in force (stored, or a column sized by the user in this window).
    void KolumnyDopasuj();
    BandBar* bar() const { return m_bar; }
    DataControl& data() { return m_data; }
    // The key of the current row (Null when there is none).
    QVariant KluczBiezacy() const;
    QString Caption() const { return m_caption; }
    // The condition of the list now shown (quick filters and stored filter, after ZrodloWhere) and the
    // values bound to its markers: aggregates over the list reuse them.
    QString Warunek() const { return m_warunek; }
    QList<jet::Value> WarunekParametry() const { return m_parametry; }
    // The order the standard layout sorts by.
    virtual QString PorzadekStandardowy() const { return QStringLiteral("1 DESC"); }
    // The sums row, when the window has one: recomputed after every reload while it is shown.
    virtual void SumyOdswiez() {}
    // After every reload, before the row sought is found: a window that knows how many rows the list holds
    // tells the list, which then need not count them.
    virtual void LiczbaOdswiez() {}
    // The widest text the first column (the key) may show, such as the largest key: the column is widened
    // to it after every reload. Empty: the column keeps its width.
    virtual QString KluczNajszerszy() const { return QString(); }
    // Widens the key column to that text, read again when czytaj, else as read last (after a font change).
    void KluczDopasuj(bool czytaj);

    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window: "Zamknij" is its cancel button.
    void keyPressEvent(QKeyEvent* event) override;

    QString KarOrder;
    QString KarOpis;
    QString FiltrQuery;
    QString FiltrOpisTxt;
    QString FiltrNazwa;

private:
    // Builds and opens the list query with the quick filters and the bound stored filter; false (the error
    // reported) when the query failed.
    bool odswiez(const KarFiltrWiazany& filtr);
    void onHeadClick(int col);
    // Shows in the grid's header the column and direction the list is sorted by.
    void porzadekPokaz();
    void aktywuj(bool on);
    // "Nowy", "Popraw" and "Usuń" follow the user's right to edit in the window.
    void komendyEdycjiUstaw();

    QString m_caption;
    DataControl m_data;
    BandBar* m_bar = nullptr;
    DataGrid* m_grid = nullptr;
    Przyciski m_przyciski;
    QList<int> m_dopasowane;
    int m_kolumnaNazwy = -1;
    QList<int> m_szerokosciProjektu; // twips, by column
    bool m_szerokosciUzytkownika = false;
    bool m_aktywne = false;
    QString m_warunek;
    QList<jet::Value> m_parametry;
    ListaZapytanie m_pokazane;
    QString m_pokazaneSelect; // m_pokazane in its two parts (query, order)
    QString m_pokazanePorzadek;
    QString m_pokazaneLiczenie;
    QString m_porzadekPokazany;                 // KarOrder of the rows shown
    QString m_kluczNajszerszy;                  // KluczNajszerszy() as read last
    std::unique_ptr<OknoAktywacja> m_aktywacja; // reports the window's activation
};
