#pragma once

#include "jet/dao/Database.h"

#include <QDialog>
#include <memory>

class dlgUserHaslo;
class VorList;

namespace Ui {
class dlgUserLista;
}

// The login list: the users who may use this program in a database; the user picks himself and gives his
// password in dlgUserHaslo. BaseLogin gives it the database (SetBazaListy) and the user to preselect
// (SetIndoso), shows it modally and reads Tag(): "Ok" after a successful login, when Indoso() holds the
// user who logged in; anything else means the login was abandoned.
class dlgUserLista : public QDialog
{
    Q_OBJECT
public:
    explicit dlgUserLista(QWidget* parent = nullptr);
    ~dlgUserLista() override;

    // Keeps the database and sets the caption to "Logowanie do: " and the file name less ".mdb".
    void SetBazaListy(const jet::Database& db);

    QString Indoso() const { return m_indoso; }
    void SetIndoso(const QString& indoso) { m_indoso = indoso; }
    QString NazwiskoImie() const { return m_nazwiskoImie; }
    QString Poziom() const { return m_poziom; }
    QString Tag() const { return m_tag; }

    VorList* lstUzyt() const;
    // The password dialog while it is loaded.
    dlgUserHaslo* Haslo() const { return m_haslo.get(); }

    // Fills the list again and selects the user Indoso.
    void Odswiez();
    // Logs in the selected user (OK and a double click on a row).
    void Zaloguj();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::dlgUserLista> ui;
    std::unique_ptr<dlgUserHaslo> m_haslo;
    jet::Database m_db;
    QString m_indoso;
    QString m_nazwiskoImie;
    QString m_poziom;
    QString m_tag;
};
