#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class dlgBazaUzyt;
}

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class VorCombo;
class VorList;

// "Użytkownicy": the administrator's dialog for the users of the working database. The first page keeps
// the users (dboso) on a card; the second admits them to this program, sets their rights level and
// own-documents flag and opens their register access. The caller checks nothing: an instance made for a
// user who is not an active administrator tells him so and stays empty (Dozwolony() false).
class dlgBazaUzyt : public QDialog
{
    Q_OBJECT
public:
    explicit dlgBazaUzyt(QWidget* parent = nullptr);
    ~dlgBazaUzyt() override;

    // The current user was an active administrator when the dialog opened.
    bool Dozwolony() const { return m_dozwolony; }
    // The card holds changes not yet stored ("&Zapisz" enabled).
    bool Zmiany() const;

    // Database users page.
    void OdczytUzytBazy();
    bool DodajUzytBazy();
    void UsunUzytBazy();
    void NowyClick();
    void HasloClick();
    void HasloUsunClick();

    // Program users page.
    void WpiszUzytProg();
    void UsunUzytProg();
    void OdczytUpraw();
    void RejestryClick();

    QTabWidget* tabUzyt() const;
    VorList* lstUzytBazy() const;
    VorList* lstUzytBazy2() const;
    VorList* lstUzytProg() const;
    VorCombo* cmbUpraw() const;
    VorCombo* cmbIndkom() const;
    QCheckBox* cbWlasne() const;
    QLineEdit* txtIndoso() const;

    // A user who is not an active administrator is told so and the dialog does not open.
    int exec() override;

public slots:
    void reject() override;

private:
    void Ladowanie();
    void pokaz(const QVariant& klucz);
    void wybierzUzytBazy(const QVariant& klucz);
    void Zmiana();
    void WyborUzytBazy();
    bool Zamykanie();
    QString blad(const char* procedura) const;
    bool nowyUzytkownik() const;
    bool odmowaAdministratora(const QString& tekst);
    bool sprawdzSymbol(const QString& indoso);

    void LadowanieProgram();
    void WlasneUstaw();
    void ZapiszUpraw();
    void WlasneZapisz();
    bool adminProg() const;
    QString uzytProg() const;

    std::unique_ptr<Ui::dlgBazaUzyt> ui;
    bool m_dozwolony = false;
    bool m_ladowanie = false;  // the lists are being filled: a selection change reads nothing
    bool m_bezZmian = false;   // the card is being filled: its changes are no edits
    bool m_pokazUpraw = false; // the rights are being shown: nothing is stored
    QVariant m_pokazany;       // the key of the user the card shows
};

// Opens the users dialog modally over the owner, then loads the current user again so that changes to him
// take effect at once.
void UzytkownicyPokaz(QWidget* owner);
