#pragma once

#include <QByteArray>
#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class VorCombo;
class VorDate;

// "Dane firmy": the one row of dbfir (identification, address, contact, report header lines and logo)
// and the envelope signature kept in the database parameter "SYGOPLATY". A user who may only view sees
// the data but can change nothing.
class dlgBazaFirma : public QDialog
{
    Q_OBJECT
public:
    explicit dlgBazaFirma(QWidget* parent = nullptr);

    // Writes the row, the signature and a changed logo; True on success. Refuses a user who may only view.
    bool Zapisz();
    // Chooses a picture file through the desktop and previews it; the bytes saved are the bytes read here.
    void WczytajLogo();
    // Removes the logo (stored on the next save).
    void UsunLogo();
    // Captions and personal fields for a company or a natural person, by the option buttons.
    void OsobaUstaw();

    // The file filter offered: the picture formats this machine reads.
    static QString FiltrGrafiki();

    QRadioButton* obFirma() const { return m_obFirma; }
    QRadioButton* obOsoba() const { return m_obOsoba; }
    QLabel* labNazwa() const { return m_labNazwa; }
    QTabWidget* tabDane() const { return m_tabDane; }
    QLabel* picLogo() const { return m_picLogo; }
    QPushButton* cmdZapisz() const { return m_cmdZapisz; }
    QPushButton* cmdZastosuj() const { return m_cmdZastosuj; }
    QPushButton* cmdLogo() const { return m_cmdLogo; }
    QPushButton* cmdLogoUsun() const { return m_cmdLogoUsun; }
    VorDate* txtDataur() const { return m_txtDataur; }
    VorCombo* cmbDokRodzaj() const { return m_cmbDokRodzaj; }
    // A text box by its column name ("Skrot", "Telefon"...), or "nazwa".
    QLineEdit* pole(const QString& kolumna) const { return m_pola.value(kolumna); }
    QPlainTextEdit* txtNazwa() const { return m_txtNazwa; }
    QPlainTextEdit* txtSygnatura() const { return m_txtSygnatura; }

protected:
    // Anuluj, Esc and the close box: with unsaved edits asks whether to save them first.
    void reject() override;

private:
    enum class Logo { Bez, Nowe, Usuniete };

    void FirmaOdczyt();
    void Zmiana();
    bool zamknijPytaj();
    void pokazLogo(const QByteArray& bytes);

    QTabWidget* m_tabDane = nullptr;
    QRadioButton* m_obFirma = nullptr;
    QRadioButton* m_obOsoba = nullptr;
    QLabel* m_labNazwa = nullptr;
    QPlainTextEdit* m_txtNazwa = nullptr;
    QMap<QString, QLineEdit*> m_pola;
    VorDate* m_txtDataur = nullptr;
    VorCombo* m_cmbDokRodzaj = nullptr;
    VorCombo* m_cmbIndusk = nullptr;
    QLabel* m_picLogo = nullptr;
    QPushButton* m_cmdLogo = nullptr;
    QPushButton* m_cmdLogoUsun = nullptr;
    QPlainTextEdit* m_txtSygnatura = nullptr;
    QPushButton* m_cmdZapisz = nullptr;
    QPushButton* m_cmdZamknij = nullptr;
    QPushButton* m_cmdZastosuj = nullptr;
    bool m_tylkoOdczyt = false;
    bool m_wczytywanie = false;
    Logo m_logo = Logo::Bez;
    QByteArray m_logoBajty;
};

// Shows the company data dialog modally, owned by parent.
void BazaFirmaPokaz(QWidget* parent);
