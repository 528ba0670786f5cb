/*
 * Keeps window layouts in the registry through RegRead and RegSave: the band widths of a band bar,
 * and the column widths, column visibility and row height of a data grid. Every stored value goes
 * under a key that resolutionKey builds from the kind, the window name and ScreenWidth, so each
 * horizontal resolution has its own layout. Every stored text is read back through LayoutNumber.
 * Column layouts are used only while the switch value under ProgramKey is "1", and a failure while
 * reading or saving columns is reported and turns that switch off.
 */
#include "ModSysLayout.h"

#include "BandBar.h"
#include "DataGrid.h"
#include "ErrorShow.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

// Set by ScreenWidthSet; 0 means the primary screen is asked.
int g_screenWidth = 0;

QString resolutionKey(const QString& kind, const QString& name)
{
    // For kind "Kol ", name "Orders" and width 1920 this joins ProgramKey, RegKeyName("Kol
    // Orders") and "1920" with backslashes.
    return ProgramKey + QLatin1Char('\\') + RegKeyName(kind + name) + QLatin1Char('\\') +
           QString::number(ScreenWidth());
}

QString switchName(const QString& name)
{
    return QStringLiteral("Kol ") + name;
}

void switchOff(const QString& name)
{
    try {
        // Its own failure is swallowed so that only the failure already being handled is reported.
        RegSave(ProgramKey, switchName(name), QStringLiteral("0"));
    } catch (...) {
        ErrIgnore("the failure before it was reported; the switch stays as it was");
    }
}

} // namespace

int ScreenWidth()
{
    if (g_screenWidth > 0)
        return g_screenWidth;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return static_cast<int>(std::lround(screen->geometry().width() * screen->devicePixelRatio()));
    return 0;
}

void ScreenWidthSet(int pixels)
{
    g_screenWidth = pixels > 0 ? pixels : 0;
}

long LayoutNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < n && text[i] == QLatin1Char('-'))
        number += text[i++];
    // Only ASCII digits are taken, since isDigit also accepts digits of other scripts. " -12.6px"
    // collects "-12.6" and rounds to -13; "abc" or a lone "-" collects nothing convertible and
    // gives 0.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        number += text[i++];
    if (i < n && text[i] == QLatin1Char('.')) {
        number += text[i++];
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            number += text[i++];
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return 0;
    return std::lround(value);
}

void BarsRead(BandBar* bar, const QString& name, qint16 rows)
{
    if (!bar)
        return;
    bool widthSet = false;
    try {
        const QString key = resolutionKey(QStringLiteral("Bar "), name);
        // Bands are numbered from 1; a stored width of 0 or less, which is also the default when
        // one is missing, leaves the band as it is.
        for (int i = 1; i <= bar->count(); ++i) {
            const long width =
                LayoutNumber(RegRead(key, QStringLiteral("Bar %1 Width").arg(i), QStringLiteral("0")));
            if (width > 0) {
                bar->Bands(i)->setWidth(static_cast<int>(width));
                widthSet = true;
            }
        }
    } catch (...) {
        ErrIgnore("stored band widths that cannot be read leave the bands as designed");
    }
    // Checked after restoring, so widths that make the bar take more than rows rows are replaced
    // by the minimum widths.
    if (bar->RowCount() > rows) {
        for (int i = 1; i <= bar->count(); ++i)
            bar->Bands(i)->setWidth(bar->Bands(i)->MinWidth());
        widthSet = true;
    }
    // When nothing was restored and the bar did not take too many rows, the last band gets 5000
    // twips.
    if (!widthSet && bar->count() > 0)
        bar->Bands(bar->count())->setWidth(5000);
    QCoreApplication::processEvents();
}

void BarsSave(BandBar* bar, const QString& name)
{
    if (!bar)
        return;
    const QString key = resolutionKey(QStringLiteral("Bar "), name);
    // The try is per band, so one failing save does not stop the others.
    for (int i = 1; i <= bar->count(); ++i) {
        try {
            RegSave(key, QStringLiteral("Bar %1 Width").arg(i), QString::number(bar->Bands(i)->Width()));
        } catch (...) {
            ErrIgnore("a band width that cannot be stored is skipped");
        }
    }
}

bool ColumnsSetWidth(DataGrid* grid, const QString& name)
{
    // Declared outside the try so that the failure report can name the column being read.
    int column = 0;
    try {
        // A null grid is thrown as error 91 so that it takes the same path of reporting and
        // switching off.
        if (!grid)
            throw DzError(91, QStringLiteral("Object variable or With block variable not set"),
                          QStringLiteral("ColumnsSetWidth"));
        // Only the exact text "1" turns restoring on; any other value, including a missing one,
        // returns false without touching the grid.
        if (RegRead(ProgramKey, switchName(name), QStringLiteral("0")) != QLatin1String("1"))
            return false;
        const QString key = resolutionKey(QStringLiteral("Kol "), name);
        bool applied = false;
        for (column = 0; column < grid->ColumnsCount(); ++column) {
            const long width =
                LayoutNumber(RegRead(key, QStringLiteral("Kol %1 Width").arg(column), QStringLiteral("-1")));
            DataGridColumn* col = grid->Columns(column);
            if (width > 0) {
                col->setWidth(static_cast<int>(width));
                col->setVisible(true);
            } else if (width == 0) {
                col->setVisible(false);
            }
            // A stored 0 counts too: a hidden column is part of the user's layout.
            applied = applied || width >= 0;
        }
        const long height = LayoutNumber(RegRead(key, QStringLiteral("Row Height"), QStringLiteral("0")));
        // Only heights above 226 twips are applied; a missing or smaller value keeps the grid's
        // height.
        if (height > 226)
            grid->setRowHeight(static_cast<int>(height));
        return applied;
    } catch (...) {
        ErrorShow(QStringLiteral("ColumnsSetWidth:%1:%2").arg(name).arg(column));
        // With the switch off, later calls return false at once instead of reading the same stored
        // layout again.
        switchOff(name);
        return false;
    }
}

void ColumnsSaveWidth(DataGrid* grid, const QString& name, const QString& opcja)
{
    int column = 0;
    try {
        if (!grid)
            throw DzError(91, QStringLiteral("Object variable or With block variable not set"),
                          QStringLiteral("ColumnsSaveWidth"));
        // The switch is written first, so any opcja other than "1" only turns restoring off and
        // leaves the widths stored earlier in place.
        RegSave(ProgramKey, switchName(name), opcja);
        if (opcja != QLatin1String("1"))
            return;
        const QString key = resolutionKey(QStringLiteral("Kol "), name);
        for (column = 0; column < grid->ColumnsCount(); ++column) {
            const DataGridColumn* col = grid->Columns(column);
            RegSave(key, QStringLiteral("Kol %1 Width").arg(column),
                    col->Visible() ? QString::number(col->Width()) : QStringLiteral("0"));
        }
        RegSave(key, QStringLiteral("Row Height"), QString::number(grid->RowHeight()));
    } catch (...) {
        ErrorShow(QStringLiteral("ColumnsSaveWidth:%1:%2").arg(name).arg(column));
        switchOff(name);
    }
}
