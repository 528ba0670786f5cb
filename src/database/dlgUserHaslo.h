#pragma once

#include "jet/dao/Database.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class dlgUserHaslo;
}

// Asks for the password of the user the login list chose, and lets him change his own password before he
// logs in. The list dialog gives it the database (SetBazaHasla) and the user (IndosoUstaw), shows it
// modally and reads Tag(): "Ok" after a right password, "Anuluj" otherwise.
class dlgUserHaslo : public QDialog
{
    Q_OBJECT
public:
    explicit dlgUserHaslo(QWidget* parent = nullptr);
    ~dlgUserHaslo() override;

    void SetBazaHasla(const jet::Database& db) { m_db = db; }
    // Writes the user id into txtIndoso and reads that user (Odczyt), every time.
    void IndosoUstaw(const QString& indoso);

    // The rights level read with the user ("" when he has no rights row).
    QString Poziom() const { return m_poziom; }
    // The window tag: "Ok" after a successful test, "Anuluj" after Anuluj or the close box.
    QString Tag() const { return m_tag; }

    QLineEdit* txtIndoso() const;
    QLineEdit* txtNazwisko() const;
    QLineEdit* txtHaslo() const;

    void Odczyt();
    void HasloOkClick();
    void HasloZmienClick();

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Stores the password for the user and returns its stored form ("" for no password); a failure is
    // reported and the stored password stays as it was.
    QString ZapiszHaslo(const QString& indoso, const QString& haslo);
    bool hasloZgodne() const;
    QString blad(const char* procedura) const;

    std::unique_ptr<Ui::dlgUserHaslo> ui;
    jet::Database m_db;
    QString m_poziom;
    QString m_tag;
    bool m_odczytany = false; // a user was read
    QString m_haslo;          // his stored password ("" for none)
};
