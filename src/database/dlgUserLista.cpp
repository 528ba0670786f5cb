/*
 * Lists the users of m_db with BaseLoginSql, refreshing on show and on every activation and
 * reselecting m_indoso. Zaloguj checks the selected user's password in a dlgUserHaslo. After "Ok"
 * it copies the user's id, name and level, passes his password to HasloUzytkownikaUstaw, and then
 * accepts; any other result leaves the list open.
 */
#include "dlgUserLista.h"
#include "ui_dlgUserLista.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "VorList.h"
#include "dlgUserHaslo.h"

#include <QEvent>
#include <QLineEdit>

dlgUserLista::dlgUserLista(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgUserLista>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    connect(ui->cmdOk, &QPushButton::clicked, this, &dlgUserLista::Zaloguj);
    connect(ui->lstUzyt, &VorList::DoubleClick, this, &dlgUserLista::Zaloguj);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgUserLista::reject);
}

dlgUserLista::~dlgUserLista() = default;

VorList* dlgUserLista::lstUzyt() const
{
    return ui->lstUzyt;
}

void dlgUserLista::SetBazaListy(const jet::Database& db)
{
    m_db = db;
    QString plik = db.Name();
    // Keeps the text after the last backslash or slash, then drops the last four characters. For
    // example, a path ending in "\firma.mdb" gives "firma"; a name shorter than four characters
    // gives "".
    plik = plik.mid(qMax(plik.lastIndexOf(QLatin1Char('\\')), plik.lastIndexOf(QLatin1Char('/'))) + 1);
    setWindowTitle(QStringLiteral("Logowanie do: ") + plik.left(qMax<qsizetype>(0, plik.size() - 4)));
}

void dlgUserLista::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Odswiez();
}

void dlgUserLista::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Refreshing on each activation keeps the list current after another window was used.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Odswiez();
}

void dlgUserLista::Odswiez()
{
    try {
        ui->lstUzyt->SetDatabase(m_db);
        ui->lstUzyt->SetSql(BaseLoginSql());
        ui->lstUzyt->Refresh();
        ui->lstUzyt->SetSelectedKey(m_indoso);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":Odswiez"));
    }
    MousePointerDefault();
}

void dlgUserLista::Zaloguj()
{
    if (!ui->lstUzyt->HasSelection())
        return;
    const QString indoso = ui->lstUzyt->SelectedKey().toString();
    MousePointerBusy();
    // The password dialog is created once and reused for repeated attempts; it is destroyed only
    // after a successful login.
    if (!m_haslo)
        m_haslo = std::make_unique<dlgUserHaslo>(this);
    m_haslo->SetBazaHasla(m_db);
    m_haslo->adjustSize();
    m_haslo->IndosoUstaw(indoso);
    m_haslo->exec();
    // After a wrong password or a cancel, the list stays open with the user still selected.
    if (m_haslo->Tag() != QStringLiteral("Ok"))
        return;

    m_tag = QStringLiteral("Ok");
    m_indoso = indoso;
    m_nazwiskoImie = m_haslo->txtNazwisko()->text();
    m_poziom = m_haslo->Poziom();
    HasloUzytkownikaUstaw(m_haslo->txtHaslo()->text());
    m_haslo.reset();
    accept();
}

void dlgUserLista::reject()
{
    m_tag = QStringLiteral("Anuluj");
    QDialog::reject();
}
