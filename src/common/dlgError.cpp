/*
 * Shows each error passed to ErrorShow in one dialog at a time: showErrorDialog refills an open
 * dialog or runs a new modal one owned by the main window. The details start hidden; Szczegóły
 * shows them and placePanel resizes the fixed-size dialog to fit. The log choice is read from the
 * program's registry key in ErrorSet and saved when the dialog closes, which also writes the log
 * entry when it is ticked; Przerwij skips both. A static pointer marks the first dialog built
 * until it is destroyed.
 */
#include "dlgError.h"
#include "ui_dlgError.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysError.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"

#include <QApplication>
#include <QGridLayout>

namespace {

// Holds the first live dialog; dialogs built while it lives do not replace it.
dlgError*& current()
{
    static dlgError* dialog = nullptr;
    return dialog;
}

const QString ZapiszBledy = QStringLiteral("Zapisz błędy");

// The database engine's refusal by what lies beside a register (3994): its description names the whole cause
// (the file, whose it is, what it is, why it cannot be settled, who can settle it), which the message file's
// text for the number can only tell in general. The description is then the main text.
bool opisPelny(const ErrInfo& err)
{
    return err.Number == 3994 && ErrorSection(err.Source) == QLatin1String("DAO") &&
           !err.Description.isEmpty();
}

// The main window when it is loaded, else the active window.
QWidget* errorOwner()
{
    // The main window is found by the objectName "mdiMenu" among top-level widgets, leaving out
    // any error dialog of that name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("mdiMenu") && !qobject_cast<dlgError*>(w))
            return w;
    }
    return QApplication::activeWindow();
}

void showErrorDialog(const QString& procName, const ErrInfo& err)
{
    if (dlgError* open = dlgError::Current()) {
        open->ErrorSet(procName, err);
        return;
    }
    // A dialog on the stack: exec blocks until it closes, and the destructor then clears
    // current().
    dlgError dialog(errorOwner());
    dialog.ErrorSet(procName, err);
    // Every override cursor level is removed so that the dialog does not appear under a busy
    // pointer.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    dialog.exec();
}

} // namespace

dlgError::dlgError(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgError>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    // Number, source and full description stay hidden until Szczegóły.
    for (QWidget* w : {static_cast<QWidget*>(ui->labErrorNumber), static_cast<QWidget*>(ui->txtErrorNumber),
                       static_cast<QWidget*>(ui->labErrorSource), static_cast<QWidget*>(ui->txtErrorSource),
                       static_cast<QWidget*>(ui->txtErrorOpis)})
        w->hide();

    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdPrzerwij, &QPushButton::clicked, this, &dlgError::cmdPrzerwij_Click);
    connect(ui->cmdSzczegol, &QPushButton::clicked, this, &dlgError::cmdSzczegol_Click);
    connect(ui->cmdWyslij, &QPushButton::clicked, this, &dlgError::cmdWyslij_Click);

    // Sized before its first show with m_enlarged false, so only the upper part is visible.
    placePanel();
    ui->cmdOK->setFocus();
    // Only the first dialog registers; one built while another is current does not become current.
    if (!current())
        current() = this;
}

dlgError::~dlgError()
{
    if (current() == this)
        current() = nullptr;
}

dlgError* dlgError::Current()
{
    return current();
}

void dlgError::ErrorSet(const QString& procName, const ErrInfo& err)
{
    // The caller's name is appended in brackets, e.g. "Overflow" from "Zapisz" becomes "Overflow
    // [Zapisz]".
    ui->txtErrorOpis->setPlainText(err.Description + QStringLiteral(" [") + procName + QLatin1Char(']'));
    ui->txtErrorNumber->setText(QString::number(err.Number));
    ui->txtErrorSource->setText(err.Source);
    setWindowTitle(QStringLiteral("Błąd programu"));
    errFunkcja = procName;
    ui->txtErrorPolski->setPlainText(opisPelny(err) ? err.Description
                                                    : ErrorOpisRead(ErrorSection(err.Source), err.Number));
    try {
        // Only a stored "1" ticks the box; any other value leaves the box as it was, so a refill
        // never unticks it.
        if (RegRead(ProgramKey, ZapiszBledy, QStringLiteral("0")) == QLatin1String("1"))
            ui->cbrejestr->setChecked(true);
    } catch (...) {
        ErrIgnore("the box stays as it is when the setting cannot be read");
    }
}

void dlgError::WriteErrorLog()
{
    ErrorLogWrite(ui->txtErrorSource->text(), ui->txtErrorNumber->text(), errFunkcja,
                  ui->txtErrorOpis->toPlainText());
}

// The panel keeps the height of all its rows; the dialog shows only its upper part until Szczegóły,
// so that the check box and Wyślij stay reachable from the keyboard while out of view.
void dlgError::placePanel()
{
    // The larger of the hint and the minimum, so no row is squeezed; the panel is placed at full
    // size and its layout run so the child geometries are valid before they are measured.
    const QSize full = ui->panel->sizeHint().expandedTo(ui->panel->minimumSizeHint());
    ui->panel->setGeometry(0, 0, full.width(), full.height());
    ui->panel->layout()->activate();
    int height = full.height();
    if (!m_enlarged) {
        const int upper = qMax(ui->txtErrorPolski->geometry().bottom(), ui->cmdSzczegol->geometry().bottom());
        // E.g. the lower edge at 120 and a top margin of 9 give a height of 130 pixels.
        height = upper + 1 + ui->panel->layout()->contentsMargins().top();
    }
    setFixedSize(full.width(), height);
}

void dlgError::done(int result)
{
    // Runs once: m_closed stops a second done call from saving and logging again, and m_aborted
    // skips both after Przerwij.
    if (!m_closed && !m_aborted) {
        m_closed = true;
        const bool log = ui->cbrejestr->isChecked();
        try {
            // Stored as "1" or "0", the values ErrorSet reads when the next dialog is filled.
            RegSave(ProgramKey, ZapiszBledy, log ? QStringLiteral("1") : QStringLiteral("0"));
        } catch (...) {
            ErrIgnore("closing the error dialog goes on when the setting cannot be stored");
        }
        if (log) {
            try {
                WriteErrorLog();
            } catch (...) {
                ErrIgnore("closing the error dialog goes on when the log cannot be written");
            }
        }
    }
    QDialog::done(result);
}

void dlgError::cmdPrzerwij_Click()
{
    const MsgAnswer answer = Desktop().MsgBox(
        QStringLiteral("Nastąpi przerwanie działania programu. Wszystkie niezapisane dane zostaną utracone. "
                       "Kontynuować?"),
        Msg::YesNo | Msg::Question | Msg::Default2);
    // Any answer other than Yes leaves the dialog open.
    if (answer != MsgAnswer::Yes)
        return;
    // Set before EndProgram and reject so that done neither saves the setting nor writes the log.
    m_aborted = true;
    Desktop().EndProgram(1);
    reject();
}

void dlgError::cmdSzczegol_Click()
{
    for (QWidget* w : {static_cast<QWidget*>(ui->labErrorNumber), static_cast<QWidget*>(ui->txtErrorNumber),
                       static_cast<QWidget*>(ui->labErrorSource), static_cast<QWidget*>(ui->txtErrorSource),
                       static_cast<QWidget*>(ui->txtErrorOpis)})
        w->show();
    m_enlarged = true;
    placePanel();
    ui->cmdSzczegol->setEnabled(false);
}

void dlgError::cmdWyslij_Click()
{
    // The busy pointer is removed after sending whether or not it succeeded, since every failure
    // is caught.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The same handler goes to ErrorReportSend and runs on an exception, so both routes of failure
    // end quietly.
    const DesktopFailed pominiety = [] {
        ErrIgnore("a report that cannot be sent leaves the dialog as it was");
    };
    try {
        ErrorReportSend(OptBezMapi, ui->txtErrorNumber->text(), ui->txtErrorSource->text(),
                        ui->txtErrorPolski->toPlainText(), ui->txtErrorOpis->toPlainText(), pominiety);
    } catch (...) {
        pominiety();
    }
    QGuiApplication::restoreOverrideCursor();
}

void ErrorReporterInstall()
{
    // From here on every ErrorShow call goes through showErrorDialog.
    ErrorShowSetHandler(showErrorDialog);
}
