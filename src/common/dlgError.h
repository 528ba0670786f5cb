#pragma once

#include "DzError.h"

#include <QDialog>
#include <memory>

namespace Ui {
class dlgError;
}

// The error dialog "Błąd programu": the Polish explanation of the current error, its details on demand,
// ending the program, logging the error and sending a report. One is open at a time.
class dlgError : public QDialog
{
    Q_OBJECT
public:
    explicit dlgError(QWidget* parent = nullptr);
    ~dlgError() override;

    // Fills the dialog with an error reported under the caller's name.
    void ErrorSet(const QString& procName, const ErrInfo& err);

    // Appends the error shown to the error log.
    void WriteErrorLog();

    // The caller's name given to ErrorShow.
    QString errFunkcja;

    // The error dialog that exists now, or nullptr.
    static dlgError* Current();

protected:
    void done(int result) override;

private:
    void cmdPrzerwij_Click();
    void cmdSzczegol_Click();
    void cmdWyslij_Click();
    void placePanel();

    std::unique_ptr<Ui::dlgError> ui;
    bool m_enlarged = false;
    bool m_aborted = false;
    bool m_closed = false;
};

// Makes ErrorShow open the error dialog (owned by the main window, else the active window); an error
// reported while the dialog is open fills the open dialog.
void ErrorReporterInstall();
