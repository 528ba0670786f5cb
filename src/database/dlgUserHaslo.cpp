/*
 * Checks the password of one user and lets him set a new one. IndosoUstaw runs Odczyt, which reads
 * the user's name, rights level and stored password into the members; m_odczytany guards both
 * buttons. OK accepts only when hasloZgodne passes, and then sets Tag "Ok", while reject sets
 * "Anuluj". A change needs the current password unless none is stored. It writes the new one
 * through ZapiszHaslo and puts it into txtHaslo, so a following OK passes.
 */
#include "dlgUserHaslo.h"
#include "ui_dlgUserHaslo.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysHaslo.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "dlgBazaHaslo.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QEvent>

dlgUserHaslo::dlgUserHaslo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgUserHaslo>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgUserHaslo::HasloOkClick);
    connect(ui->cmdZmien, &QPushButton::clicked, this, &dlgUserHaslo::HasloZmienClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgUserHaslo::reject);
}

dlgUserHaslo::~dlgUserHaslo() = default;

QLineEdit* dlgUserHaslo::txtIndoso() const
{
    return ui->txtIndoso;
}

QLineEdit* dlgUserHaslo::txtNazwisko() const
{
    return ui->txtNazwisko;
}

QLineEdit* dlgUserHaslo::txtHaslo() const
{
    return ui->txtHaslo;
}

// Builds the ErrorShow context "title:procedure"; for example, title T and "Odczyt" give
// "T:Odczyt".
QString dlgUserHaslo::blad(const char* procedura) const
{
    return windowTitle() + QLatin1Char(':') + QString::fromLatin1(procedura);
}

// The busy pointer set by the list's Zaloguj before exec is reset once this dialog becomes the
// active window.
void dlgUserHaslo::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MousePointerDefault();
}

void dlgUserHaslo::IndosoUstaw(const QString& indoso)
{
    ui->txtIndoso->setText(indoso);
    Odczyt();
}

void dlgUserHaslo::Odczyt()
{
    // The state is cleared first, so a failed read leaves no earlier user's password or level
    // behind, and both buttons refuse.
    m_odczytany = false;
    m_haslo.clear();
    m_poziom.clear();
    ui->txtNazwisko->clear();
    try {
        UzytkownikLogowania u;
        // An unknown user is thrown as a no-current-record error, so it is reported the same way
        // as a database error.
        if (!BaseUzytkownikOdczyt(m_db, ui->txtIndoso->text(), u))
            throw DzError(jet::ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."),
                          QStringLiteral("DAO.Recordset"));
        ui->txtNazwisko->setText(u.Nazwisko + QLatin1Char(' ') + u.Imie);
        m_poziom = u.Poziom;
        m_haslo = u.Haslo;
        m_odczytany = true;
    } catch (...) {
        ErrorShow(blad("Odczyt"));
    }
}

bool dlgUserHaslo::hasloZgodne() const
{
    if (!m_odczytany)
        return false;
    // Only a user without a password is let in with any entry.
    return m_haslo.isEmpty() || HasloSprawdz(ui->txtHaslo->text(), m_haslo);
}

void dlgUserHaslo::HasloOkClick()
{
    try {
        if (!hasloZgodne()) {
            Desktop().MsgBox(QStringLiteral("Błędne hasło, brak dostępu."), Msg::OK | Msg::Information);
            ui->txtHaslo->clear();
            ui->txtHaslo->setFocus();
            return;
        }
        m_tag = QStringLiteral("Ok");
        accept();
    } catch (...) {
        ErrorShow(blad("HasloOkClick"));
    }
}

void dlgUserHaslo::HasloZmienClick()
{
    try {
        // The change is refused when no user was read, or when a password is stored and the typed
        // one does not match. With no stored password, the change is allowed without any entry.
        if (!m_odczytany || (!m_haslo.isEmpty() && !hasloZgodne())) {
            Desktop().MsgBox(QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło."),
                             Msg::OK | Msg::Information, QStringLiteral("Błędne hasło"));
            ui->txtHaslo->clear();
            ui->txtHaslo->setFocus();
            return;
        }
        dlgBazaHaslo dlg(this);
        dlg.NoweHaslo(true);
        dlg.setWindowTitle(QStringLiteral("Hasło: ") + ui->txtNazwisko->text());
        dlg.exec();
        if (dlg.Zapisz()) {
            const QString nowe = dlg.txtHaslo()->text();
            // m_haslo takes the stored form, so the following OK is checked against the new
            // password.
            m_haslo = ZapiszHaslo(ui->txtIndoso->text(), nowe);
            ui->txtHaslo->setText(nowe);
        }
    } catch (...) {
        ErrorShow(blad("HasloZmienClick"));
    }
}

QString dlgUserHaslo::ZapiszHaslo(const QString& indoso, const QString& haslo)
{
    // An empty password encodes to "" and is written as NULL. When no row matches the user,
    // nothing is written.
    const QString zapisane = HasloKoduj(haslo);
    jet::Recordset rs;
    try {
        rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"), {indoso},
                                jet::dbOpenDynaset);
        if (!rs.Eof()) {
            rs.Edit();
            rs.Fields(QStringLiteral("Haslo")) =
                zapisane.isEmpty() ? jet::Value::null() : jet::Value(zapisane);
            rs.Update();
        }
        rs.Close();
    } catch (...) {
        ErrorShow(blad("ZapiszHaslo"));
        // The recordset is closed only if it was opened, whatever failed in between.
        IgnoreErrors("the save failed already and was reported", [&] {
            if (rs)
                rs.Close();
        });
    }
    return zapisane;
}

void dlgUserHaslo::reject()
{
    m_tag = QStringLiteral("Anuluj");
    QDialog::reject();
}
