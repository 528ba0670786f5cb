/*
 * Implements the desktop service with Qt dialogs parented to the active window: message boxes
 * built from the shared style helpers, text input, file and folder choosers, color and printer
 * dialogs, and external programs run with an optional wait window. Button texts and titles are
 * Polish literals. DesktopGuiInstall loads Qt's own Polish translation and then makes one static
 * DesktopGui the current desktop.
 */
#include "DesktopGui.h"

#include "AppInfo.h"
#include "ProgramRunner.h"
#include "ProgramWaitWindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>

namespace {

// The "&" marks each button's keyboard shortcut.
QString buttonText(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK:
        return QStringLiteral("OK");
    case MsgAnswer::Cancel:
        return QStringLiteral("Anuluj");
    case MsgAnswer::Abort:
        return QStringLiteral("&Przerwij");
    case MsgAnswer::Retry:
        return QStringLiteral("P&onów");
    case MsgAnswer::Ignore:
        return QStringLiteral("&Ignoruj");
    case MsgAnswer::Yes:
        return QStringLiteral("&Tak");
    case MsgAnswer::No:
        return QStringLiteral("&Nie");
    }
    return QString();
}

QMessageBox::ButtonRole buttonRole(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK:
        return QMessageBox::AcceptRole;
    case MsgAnswer::Cancel:
    case MsgAnswer::Abort:
        return QMessageBox::RejectRole;
    case MsgAnswer::Yes:
        return QMessageBox::YesRole;
    case MsgAnswer::No:
        return QMessageBox::NoRole;
    // Retry and Ignore take the action role.
    default:
        return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon boxIcon(int style)
{
    switch (MsgIconOf(style)) {
    case Msg::Critical:
        return QMessageBox::Critical;
    case Msg::Question:
        return QMessageBox::Question;
    case Msg::Exclamation:
        return QMessageBox::Warning;
    case Msg::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString captionOr(const QString& title)
{
    // An empty title falls back to the application title.
    return title.isEmpty() ? AppTitle() : title;
}

// Qt's own file dialog sizes its date column for a short English date: here it fits the date and time of
// the user's locale as the file list shows them (two-digit day, month, hour and minute).
void fitDateColumn(QFileDialog& dialog)
{
    // Works only on Qt's own dialog, whose list view is named "treeView"; without it, or with
    // fewer than four columns, nothing changes.
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || tree->header()->count() < 4)
        return;
    tree->ensurePolished();
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)),
                                             QLocale::ShortFormat);
    const int width = tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tree).width();
    const int column = 3;
    // The column only grows: it takes the largest of its size, its size hint and the measured date
    // width.
    tree->header()->resizeSection(column, std::max({tree->header()->sectionSize(column),
                                                    tree->header()->sectionSizeHint(column), width}));
}

QString runFileDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title);
    fitDateColumn(dialog);
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!options.initDir.isEmpty())
        dialog.setDirectory(options.initDir);
    const QStringList filters = FileDialogFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based; 0 or an index past the end selects the first filter.
        dialog.selectNameFilter(filters.value(options.filterIndex - 1, filters.first()));
    }
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // A cancelled dialog gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace

MsgAnswer DesktopGui::MsgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(boxIcon(style), captionOr(title), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const QList<MsgAnswer> answers = MsgButtonsOf(style);
    const MsgAnswer defaultAnswer = MsgDefaultAnswer(style);
    QList<QAbstractButton*> buttons;
    for (MsgAnswer answer : answers) {
        QPushButton* button = box.addButton(buttonText(answer), buttonRole(answer));
        buttons << button;
        if (answer == defaultAnswer)
            box.setDefaultButton(button);
        // Cancel is the escape button, and so is the only button of a one-button box.
        if (answer == MsgAnswer::Cancel || answers.size() == 1)
            box.setEscapeButton(button);
    }
    box.exec();
    // clickedButton is null or not one of these when the box closed otherwise, giving -1.
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    if (pressed >= 0)
        return answers.at(pressed);
    // Closed without a button (no escape button among them).
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
}

std::optional<QString> DesktopGui::InputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, const QPoint& topLeft)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(captionOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (!topLeft.isNull())
        dialog.move(topLeft);
    // Cancel gives no value, unlike accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString DesktopGui::FileOpen(const FileDialogOptions& options)
{
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

QString DesktopGui::FileSave(const FileDialogOptions& options)
{
    return runFileDialog(options, QFileDialog::AcceptSave);
}

QString DesktopGui::BrowseFolder(const QString& title, const QString& start)
{
    QFileDialog dialog(QApplication::activeWindow(), title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fitDateColumn(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

ProgramResult DesktopGui::RunProgram(const ProgramRun& run)
{
    ProgramRunner runner(run);
    if (run.stopQuestion.isEmpty())
        return runner.Run();
    // The owner may go away during the wait, and the window with it.
    QPointer<ProgramWaitWindow> window;
    // The callback runs inside Run and makes the wait window once the runner is going.
    const ProgramResult result = runner.Run([&window, &run](ProgramRunner& r) {
        window = new ProgramWaitWindow(run.waitText, r, QApplication::activeWindow());
        window->show();
    });
    // The QPointer is null if the window went with its owner, and deleting null does nothing.
    delete window.data();
    return result;
}

bool DesktopGui::ChooseColor(QColor& color)
{
    const QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow());
    // A cancelled color dialog gives an invalid color and leaves the caller's color unchanged.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool DesktopGui::PrinterSetup(QPrinter& printer)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    // Only the printer and its settings are offered; the choices of what to print are hidden.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopGui::PrintDialog(QPrinter& printer)
{
    // Resets to all pages and a 1 to 1 range before the dialog opens, so an earlier choice is not
    // offered again.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Drukuj"));
    dialog.setMinMax(1, 9999);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

void DesktopGuiInstall()
{
    // Static so the translator outlives its installation; if it does not load, Qt's texts stay
    // untranslated.
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
    // The static desktop lasts until the program ends; DesktopSet replaces whatever desktop was
    // current.
    static DesktopGui desktop;
    DesktopSet(&desktop);
}
