#pragma once

#include "IKarSumuj.h"
#include "IKarZapisPrzed.h"
#include "IRejestrChange.h"
#include "KartotekaOkno.h"
#include "PrzedmiotyLista.h"
#include "jet/changes/JetChanges.h"

#include <optional>

class FlexGrid;
class QLineEdit;
class QPushButton;
class QScrollBar;
class VorCombo;

// The item list "Przedmioty": the items of the current register (or of all) with their group, owner and
// numbers, narrowed by group, owner and prefixes of name and numbers, with a sums row under the grid;
// opens the item card and deletes items.
class karKVKAR : public KartotekaOkno, public IKarSumuj, public IRejestrChange, public IKarZapisPrzed
{
    Q_OBJECT
public:
    explicit karKVKAR(QWidget* parent = nullptr);
    ~karKVKAR() override;

    QString RegSection() const override { return QStringLiteral("Przedmioty"); }
    bool MozeEdytowac() const override;
    // Without a current register "Nowy" stays offered to a user who may edit: it asks for a register.
    bool MozeDodawac() const override;
    QString OdmowaTekst() const override;
    QStringList PolaFiltra() const override { return PrzedmiotyPolaFiltra(); }

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() { KarRefresh(false); }
    // IKarSumuj: shows (and computes) or hides the sums row.
    void KarSumuj(bool show) override;
    void GridRefresh() override;
    // The reload after a card saved one row (opcja "Nowy", or "Popraw" announced by KarZapisPrzed) or
    // after rows were deleted here changes the sums shown by those rows alone.
    void KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi = 0) override;
    // IKarZapisPrzed: the row's share of the sums shown, read before the card writes it.
    void KarZapisPrzed(qint32 klucz) override;
    // IKarZapisPrzed: the list takes all its rows (counted, or known from the sums row) while the card for a
    // new item is filled, so that the save finds the new row without counting them.
    void KarNowyPrzed() override;

    VorCombo* cmbGrupa() const { return m_cmbGrupa; }
    VorCombo* cmbPracownik() const { return m_cmbPracownik; }
    QLineEdit* txtNazwa() const { return m_txtNazwa; }
    QLineEdit* txtNumkvi() const { return m_txtNumkvi; }
    QLineEdit* txtNumser() const { return m_txtNumser; }
    FlexGrid* gridSuma() const { return m_gridSuma; }
    QWidget* pboxSuma() const { return m_pboxSuma; }

protected:
    QStringList PolaSelect() const override { return PrzedmiotyPola(); }
    QString ZrodloWhere() const override { return PrzedmiotyZrodlo(); }
    QString FiltrSzybki(QString& opis) const override;
    QString LiczenieSzybkie() const override;
    QString PoleKlucza() const override { return QStringLiteral("indkvi"); }
    void PolaczBaze() override;
    QString KluczNajszerszy() const override;
    void SumyOdswiez() override;
    void LiczbaOdswiez() override;
    QString PorzadekStandardowy() const override { return QStringLiteral("2"); }
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The quick filters' values as the selectors show them.
    PrzedmiotyFiltr filtr() const;
    // The sums over every row of the list, shown.
    void KarSumyLicz();
    void sumyPokaz(const PrzedmiotySumy& s, const jet::ChangeMark& znak);
    // A change of the rows with the keys, to come with the reload for opcja: their share of the sums
    // shown, read now. None when the sums are not shown or not known, or the share cannot be read: the
    // reload then computes the sums over every row.
    struct SumyZmiana
    {
        QString opcja;
        QList<qint32> klucze;
        PrzedmiotySumy przed;
        jet::ChangeMark znak; // when the share was read
    };
    std::optional<SumyZmiana> sumyPrzed(const QString& opcja, const QList<qint32>& klucze) const;
    // Whether the items changed since the mark only in the rows with the keys, told row by row by this
    // connection, and the tables the list joins not at all.
    static bool zmienioneTylko(const jet::ChangeMark& znak, const QList<qint32>& klucze);
    // The rows of the list counted for its condition with nothing changed since: by the list's reading or
    // by the sums row.
    std::optional<std::pair<qint64, jet::ChangeMark>> liczbaZnana(const QList<qint32>& zapisane = {}) const;
    // Fits the columns to the rows read for another register or database, the sums row following them.
    void kolumnyDopasuj();
    void sumyZbuduj();

    VorCombo* m_cmbGrupa = nullptr;
    VorCombo* m_cmbPracownik = nullptr;
    QLineEdit* m_txtNazwa = nullptr;
    QLineEdit* m_txtNumkvi = nullptr;
    QLineEdit* m_txtNumser = nullptr;
    QPushButton* m_cmdNowy = nullptr;
    QPushButton* m_cmdPopraw = nullptr;
    QPushButton* m_cmdUsun = nullptr;
    QWidget* m_pboxSuma = nullptr;
    FlexGrid* m_gridSuma = nullptr;
    QScrollBar* m_scrSuma = nullptr;
    // The sums shown and the condition of the list they were computed for; none when not known.
    struct Sumy
    {
        PrzedmiotySumy s;
        QString warunek;
        QList<jet::Value> parametry;
        jet::ChangeMark znak; // the point of the connection's history they hold at
    };
    std::optional<Sumy> m_sumy;
    // The rows of the list before a save, and the saved rows' share of them, for the reload after it.
    struct LiczbaZmiana
    {
        qint64 liczba = 0;
        QList<qint32> klucze;
        qint64 udzial = 0;
        jet::ChangeMark znak;
        QString warunek;
        QList<jet::Value> parametry;
    };
    std::optional<LiczbaZmiana> liczbaPrzed(const QList<qint32>& klucze) const;
    // Gives the list the rows known at the mark, taken when it needs them while nothing changed since.
    void liczbaPodpowiedz(const std::pair<qint64, jet::ChangeMark>& liczba);
    std::optional<LiczbaZmiana> m_liczbaPrzed; // read before the write, for the next KarRefreshRow
    std::optional<LiczbaZmiana> m_liczba;      // the change the reload now running brings
    std::optional<SumyZmiana> m_zmianaPrzed; // announced by KarZapisPrzed, for the next KarRefreshRow
    std::optional<SumyZmiana> m_zmiana;      // the change the reload now running brings
};
