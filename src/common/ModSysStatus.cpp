/*
 * User-interface helpers for the main window's status bar and a modal input box. StatusText and
 * StatusFiltr write to status panel 1. StatusFiltr also enables panel 4 only while a filter
 * description is given, then refreshes the sums through SumaStan.
 */
#include "ModSysStatus.h"

#include "IMainWindow.h"
#include "ModSysSuma.h"
#include "Twips.h"
#include "frmInput.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

void StatusText(const QString& text)
{
    MainWindowRequired().StatusPanelSetText(1, text);
}

void StatusFiltr(const QString& condition, const QString& description, QWidget* window)
{
    Q_UNUSED(condition);
    IMainWindow& main = MainWindowRequired();
    if (description.isEmpty()) {
        main.StatusPanelSetText(1, QString());
        main.StatusPanelSetEnabled(4, false);
    } else {
        // QPointer notices if processEvents destroys the window. Its updates stay off during the
        // event pass and are turned back on only if it still exists.
        QPointer<QWidget> frozen(window);
        if (frozen)
            frozen->setUpdatesEnabled(false);
        main.StatusPanelSetEnabled(4, true);
        main.StatusPanelSetText(1, QStringLiteral("Filtr: ") + description);
        QCoreApplication::processEvents();
        if (frozen)
            frozen->setUpdatesEnabled(true);
    }
    SumaStan();
}

QString InputText(const QString& prompt, const QString& caption, const QString& defaultText, int left,
                  int top)
{
    // QPointer notices a dialog destroyed during exec. The result then stays empty, and deleting
    // the null pointer does nothing.
    QPointer<frmInput> dlg = new frmInput;
    dlg->setObjectName(QStringLiteral("frmInput"));
    dlg->setWindowTitle(caption);
    dlg->labOpis()->setText(prompt);
    dlg->txtInput()->setText(defaultText);
    // left and top are in twips and are converted to pixels separately for each axis.
    dlg->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    dlg->exec();
    QString result;
    if (dlg && dlg->Ok)
        result = dlg->txtInput()->text();
    delete dlg.data();
    return result;
}
