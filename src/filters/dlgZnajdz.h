#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class dlgZnajdz;
}

class QCheckBox;
class QLineEdit;
class QPushButton;
class VorCombo;

// "Znajdź w tablicy": searches the rows of a list window for a text, in one column or in all, forward from
// the current row; the row found becomes current and joins the grid's selected rows. Modeless: the list
// may be used meanwhile; the window searched is the one chosen when the dialog was made, and a closed one
// is reported, never touched. While a search runs Anuluj and the close box only stop it.
class dlgZnajdz : public QDialog
{
    Q_OBJECT
public:
    // cel: the window to search; when none is given, the first visible document list, else the active
    // window.
    explicit dlgZnajdz(QWidget* parent = nullptr, QWidget* cel = nullptr);
    ~dlgZnajdz() override;

    // The window searched; nullptr once it was closed.
    QWidget* Cel() const { return m_cel; }
    // Runs one search; true when a row was found.
    bool Znajdz();
    bool Szuka() const { return m_szuka; }

    QLineEdit* txtSzukaj() const;
    VorCombo* cmbKolumna() const;
    QCheckBox* cbUkryj() const;
    QPushButton* cmdSzukaj() const;
    QPushButton* cmdAnuluj() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdSzukajClick();
    void cmdAnulujClick();

    std::unique_ptr<Ui::dlgZnajdz> ui;
    QPointer<QWidget> m_cel;
    bool m_szuka = false;
    bool m_stop = false;
};

// The Znajdź command: the loaded dialog is brought up; otherwise one is made for the active list window,
// owned by the main window, and shown modeless.
void ZnajdzPokaz(QWidget* wlasciciel);
