/*
 * Edits the identifiers of report templates in a two-column grid. OdczytIdent adds one row per
 * template and remembers the value it read. IdentZapisz compares each row with that remembered
 * value and writes only the rows that differ. It updates the remembered value after each
 * successful write, so a second save sends nothing twice.
 */
#include "rapIdent.h"
#include "ui_rapIdent.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"

rapIdent::rapIdent(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::rapIdent>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapIdent"));
    DialogLookSet(this);
    ui->gridIdent->SetColTitle(0, QStringLiteral("Nazwa raportu"));
    ui->gridIdent->SetColTitle(1, QStringLiteral("Identyfikator"));
    ui->gridIdent->SetColWidthTwips(0, 4000);
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &rapIdent::Zapisz);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapIdent::reject);
    // The identifiers print on every user's reports: changing them needs the edit right.
    ui->cmdZapisz->setEnabled(!UprCheck(QString(), 0));
    MousePointerDefault();
}

rapIdent::~rapIdent() = default;

void rapIdent::OdczytIdent(const QString& nazwa, const QString& symbol)
{
    QString ident;
    try {
        ident = BaseParFind(BazaDatabase, symbol).value_or(QString());
    } catch (...) {
        ErrorShow(QStringLiteral("rapIdent:OdczytIdent"));
    }
    ui->gridIdent->AddRow(nazwa, symbol, QStringLiteral("TEXT"), ident, QString(), 20);
    m_stare << ident;
}

bool rapIdent::IdentZapisz()
{
    if (BazaDatabase.isNothing() || !BazaDatabase.IsOpen() || BazaDatabase.ReadOnly()) {
        Desktop().MsgBox(
            QStringLiteral("Baza danych jest otwarta tylko do odczytu - identyfikatorów nie można "
                           "zapisać."),
            Msg::Exclamation);
        return false;
    }
    if (UprCheck(QString(), 0)) {
        Desktop().MsgBox(QStringLiteral("Nie masz uprawnień do zmiany identyfikatorów raportów."),
                         Msg::Exclamation);
        return false;
    }
    bool wszystkie = true;
    // Grid rows are taken from 1, so row i is paired with m_stare entry i-1. A failed write keeps
    // the old entry, and that row is tried again on the next save.
    for (int i = 1; i < ui->gridIdent->RowCount(); ++i) {
        const QString tekst = ui->gridIdent->RowValue(i).toString();
        if (tekst == m_stare.value(i - 1))
            continue;
        if (BaseParSave(BazaDatabase, ui->gridIdent->RowKey(i).toString(), tekst))
            m_stare[i - 1] = tekst;
        else
            wszystkie = false;
    }
    return wszystkie;
}

void rapIdent::Zapisz()
{
    // Only a save with no failed write closes the window; otherwise the window stays open with the
    // edits.
    if (IdentZapisz())
        accept();
}
