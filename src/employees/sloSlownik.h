#pragma once

#include "IBaseChange.h"

#include "jet/sql/Value.h"

#include <QDialog>
#include <QVariant>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VorList;

// Where the entries of a dictionary are used: a table and its field holding the dictionary's key.
struct SlownikUzycie
{
    QString tabela;
    QString pole;
    QString opis; // "pracowników", "przedmiotów", ...
};

// One dictionary: its window, table and texts.
struct SlownikKonfig
{
    QString okno;    // form name, "sloSWGPC"
    QString tytul;   // caption
    QString tabela;  // "swgpc"
    QString klucz;   // key field
    QString tag;     // dictionary tag, the table in capitals
    QString komenda; // the main window's menu command
    QString etykietaKlucza;
    QString etykietaNazwy;
    bool kluczTekstowy = false; // the key is typed by the user (units)
    bool email = false;         // the e-mail box (departments)
    QList<SlownikUzycie> uzycia;
};

// The five dictionaries by form name ("sloSWGPC", "sloSWKOM", "sloSWJED", "sloSWGKV", "sloSWSKV");
// nullptr for another name.
const SlownikKonfig* SlownikKonfigDla(const QString& okno);
const QList<SlownikKonfig>& SlownikKonfigi();

// A dictionary editor: the entries in a list on the left, one entry in the frame on the right. The state
// is read from the controls: the frame caption ("Właściwości" or "Nowy wpis") and the enabled Zapisz
// (unsaved changes). A user who may only view, or whose level withholds the dictionary, cannot change it.
class sloSlownik : public QDialog, public IBaseChange
{
    Q_OBJECT
public:
    explicit sloSlownik(const SlownikKonfig& konfig, QWidget* parent = nullptr);
    ~sloSlownik() override;

    // Loads the list from the working database again and shows its selected entry.
    void BaseChange() override;
    // False when the window stays open (the closing question cancelled or the save failed).
    bool ZamknijPytaj();

    const SlownikKonfig& Konfig() const { return m_k; }
    VorList* lista() const { return m_lista; }
    QGroupBox* fraWlas() const { return m_fra; }
    QLineEdit* txtKlucz() const { return m_txtKlucz; }
    QLineEdit* txtNazwa() const { return m_txtNazwa; }
    QLineEdit* txtMail() const { return m_txtMail; }
    QPushButton* cmdNowy() const { return m_cmdNowy; }
    QPushButton* cmdUsun() const { return m_cmdUsun; }
    QPushButton* cmdZapisz() const { return m_cmdZapisz; }
    QPushButton* cmdAnuluj() const { return m_cmdAnuluj; }
    QPushButton* cmdZamknij() const { return m_cmdZamknij; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void zbuduj();
    void Ladowanie();
    void Odczyt();
    bool Zapisz();
    void Usun();
    void Nowy();
    void Zmiana();
    void WyborZmiana();
    bool tylkoPodglad() const;
    bool nowyWpis() const;
    QString uzyciaOpis(const QVariant& klucz) const;
    bool kluczIstnieje(const QString& klucz) const;
    jet::Value kluczWartosc(const QVariant& klucz) const;

    SlownikKonfig m_k;
    VorList* m_lista = nullptr;
    QGroupBox* m_fra = nullptr;
    QLineEdit* m_txtKlucz = nullptr;
    QLineEdit* m_txtNazwa = nullptr;
    QLineEdit* m_txtMail = nullptr;
    QLabel* m_labAuto = nullptr;
    QPushButton* m_cmdNowy = nullptr;
    QPushButton* m_cmdUsun = nullptr;
    QPushButton* m_cmdZapisz = nullptr;
    QPushButton* m_cmdAnuluj = nullptr;
    QPushButton* m_cmdZamknij = nullptr;
    QVariant m_pokazany;      // the key of the entry the frame shows (for a cancelled list change)
    bool m_wracaj = false;    // the list is being put back on the shown entry
    bool m_zamykanie = false; // closing was already accepted
};
