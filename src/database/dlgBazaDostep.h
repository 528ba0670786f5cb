#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class dlgBazaDostep;
}

class VorParam;
class QLineEdit;

// "Dostęp użytkownika do rejestrów": one user's access register by register (edit, view, no access, or
// by his level), stored as his access and exclusion lists. The caller calls Odczyt and shows it modally;
// OK stores, Anuluj and the close box store nothing. Only an active administrator may open it.
class dlgBazaDostep : public QDialog
{
    Q_OBJECT
public:
    explicit dlgBazaDostep(QWidget* parent = nullptr);
    ~dlgBazaDostep() override;

    // The program code ("KV": the registers of swrkv), the user id and his row text from the program users
    // list (id, "(A)" for an administrator, a tab, surname, a blank, first name).
    void Odczyt(const QString& indprg, const QString& indoso, const QString& nazoso);

    // Stores the lists in one transaction; false when a list does not fit its parameter (the user is
    // told) or a write failed (reported): nothing is stored then.
    bool DostepZapisz();

    // A user who is not an active administrator is told so and the dialog does not open.
    int exec() override;

    VorParam* parDostep() const;
    QLineEdit* txtUser() const;

private:
    void DostepRejestry(const QString& opis, const QString& tabela, const QString& pole);
    void OkClick();

    std::unique_ptr<Ui::dlgBazaDostep> ui;
    bool m_dozwolony = false;
    QString m_indoso;
};
