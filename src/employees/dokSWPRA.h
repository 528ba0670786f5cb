#pragma once

#include "IBaseChange.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class VorClick;
class VorCombo;
class VorNumber;

// The refusal told to a user who may only view employees.
inline const QString PracownikOdmowaTekst =
    QStringLiteral("Nie masz uprawnień do zmiany danych pracowników.");

// The employee card: adds and edits one row of swpra. One card serves the whole program (PracownikKarta.h
// opens it); an opener sets KarParent and the Tag ("Nowy" or "Popraw") and writes the key text into
// txtIndpra (KluczUstaw), whose change reads the card. While hidden the card holds "0" in txtIndpra.
// After a save the card refreshes the panel and calls KarRefreshRow("pracownik", key) on KarParent.
class dokSWPRA : public QDialog, public IBaseChange
{
    Q_OBJECT
public:
    explicit dokSWPRA(QWidget* parent = nullptr);
    ~dokSWPRA() override;

    QPointer<QWidget> KarParent;
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    // True when the card was last closed after a successful save.
    bool bZapis = false;
    // The key of the employee saved last.
    QString nrPra;

    // Writes the key text into txtIndpra; a changed text reads the card (KarOdczyt(Tag)).
    void KluczUstaw(const QString& tekst);
    QString Klucz() const;
    void KarOdczyt(const QString& opcja);
    // Validates and writes the card in one transaction; true only when the row was written. A user who
    // may only view is told so and nothing is written.
    bool KarZapisz(const QString& opcja);
    // True when the current user may only view employees.
    bool TylkoPodglad() const;
    // Makes the card read-only for a user who may only view, editable otherwise.
    void UprawnieniaUstaw();
    // Unloads the card (another database was opened).
    void BaseChange() override;
    // The command Zapisz: on success hides the card.
    void Zapisz();
    // The command Anuluj: asks about changes; false when the card stays.
    bool Anuluj();
    // Sends mail to the address of txtEmail.
    void EmailWyslij();

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* txtIndpra = nullptr;
    QLineEdit* txtNazwisko = nullptr;
    QLineEdit* txtImie = nullptr;
    QLineEdit* txtNumpok = nullptr;
    QLineEdit* txtTelefon = nullptr;
    VorClick* txtEmail = nullptr;
    VorCombo* cmbKomorka = nullptr;
    VorCombo* cmbGrupa = nullptr;
    VorNumber* txtWzrost = nullptr;
    VorNumber* txtKolnierz = nullptr;
    VorNumber* txtObuwie = nullptr;
    QPlainTextEdit* txtUwagi = nullptr;
    QCheckBox* cbAktywny = nullptr;
    QPushButton* cmdZapisz = nullptr;
    QPushButton* cmdAnuluj = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void zbuduj();
    bool slownikPytaj(const QString& pytanie, const QString& okno);
    void ukryj();

    QString m_tag;
    bool m_zamkniete = false; // closed by its close box, being unloaded
};
