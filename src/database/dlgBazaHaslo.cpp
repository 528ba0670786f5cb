/*
 * Collects a password in one of two modes set by NoweHaslo. New-password mode requires both fields
 * to agree; asking mode requires a non-empty password. Only an accepted OK sets the flag that
 * Zapisz reports. Every rejection clears the password field.
 */
#include "dlgBazaHaslo.h"
#include "ui_dlgBazaHaslo.h"

#include "DialogLook.h"
#include "IDesktop.h"
#include "MousePointer.h"

dlgBazaHaslo::dlgBazaHaslo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgBazaHaslo>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgBazaHaslo::cmdOK_Click);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgBazaHaslo::cmdAnuluj_Click);
}

dlgBazaHaslo::~dlgBazaHaslo() = default;

QLineEdit* dlgBazaHaslo::txtOpis() const
{
    return ui->txtOpis;
}

QLineEdit* dlgBazaHaslo::txtHaslo() const
{
    return ui->txtHaslo;
}

void dlgBazaHaslo::NoweHaslo(bool nowe)
{
    m_nowe = nowe;
    if (nowe) {
        setWindowTitle(QStringLiteral("Wprowadź hasło bazy"));
        ui->cmdOK->setText(QStringLiteral("Zapisz"));
    } else {
        // In asking mode txtOpis shows the database name: plain text, up to 255 characters, not
        // editable.
        ui->txtOpis->setMaxLength(255);
        ui->txtOpis->setEnabled(false);
        ui->txtOpis->setEchoMode(QLineEdit::Normal);
        setWindowTitle(QStringLiteral("Podaj hasło"));
        ui->labOpis->setText(QStringLiteral("Baza"));
        ui->labHaslo->setText(QStringLiteral("Hasło"));
    }
    MousePointerDefault();
}

void dlgBazaHaslo::cmdOK_Click()
{
    if (m_nowe) {
        // In new-password mode txtOpis holds the first entry. Two empty fields agree, so an empty
        // new password is accepted.
        if (ui->txtHaslo->text() != ui->txtOpis->text()) {
            Desktop().MsgBox(QStringLiteral("Hasła wprowadzone w polach: 'Wprowadź' i 'Potwierdź' muszą być "
                                            "identyczne. Popraw hasło i spróbuj ponownie."),
                             Msg::OK | Msg::Exclamation, QStringLiteral("Hasło"));
            ui->txtHaslo->setFocus();
            ui->txtHaslo->selectAll();
            return;
        }
    } else if (ui->txtHaslo->text().isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wprowadź hasło dostępu do bazy lub naciśnij Anuluj."),
                         Msg::OK | Msg::Information, QStringLiteral("Hasło bazy"));
        return;
    }
    // The flag is set before accept, so it is already true when exec returns.
    m_zapisz = true;
    accept();
}

void dlgBazaHaslo::cmdAnuluj_Click()
{
    reject();
}

void dlgBazaHaslo::reject()
{
    // Esc, Anuluj and the close box: nothing is taken.
    ui->txtHaslo->clear();
    m_zapisz = false;
    QDialog::reject();
}
