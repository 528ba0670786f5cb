#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class dlgBazaHaslo;
}

// The password entry dialog. In new-password mode it takes a new password twice and requires both
// entries to agree; in asking mode it shows a database's name and asks for its password. It only
// collects the text: the caller reads Zapisz() and, when true, the text of txtHaslo.
//
//     dlgBazaHaslo dlg(owner);
//     dlg.NoweHaslo(true);
//     if (dlg.exec(), dlg.Zapisz()) use(dlg.txtHaslo()->text());
class dlgBazaHaslo : public QDialog
{
    Q_OBJECT
public:
    explicit dlgBazaHaslo(QWidget* parent = nullptr);
    ~dlgBazaHaslo() override;

    // Sets the mode; called after loading and before showing.
    void NoweHaslo(bool nowe);

    // True after an accepted OK; false after Anuluj or the close box.
    bool Zapisz() const { return m_zapisz; }

    // New-password mode: the new password; asking mode: the database's name. The caller may preset it.
    QLineEdit* txtOpis() const;
    // New-password mode: the confirmation; asking mode: the password. The text the caller reads.
    QLineEdit* txtHaslo() const;

    void cmdOK_Click();
    void cmdAnuluj_Click();

public slots:
    void reject() override;

private:
    std::unique_ptr<Ui::dlgBazaHaslo> ui;
    bool m_nowe = false;
    bool m_zapisz = false;
};
