#pragma once

#include "jet/sql/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataControl;
class DataGrid;

// The query a list window shows: its text with '?' markers (filters and sort included) and the values
// bound to the markers.
struct ListaZapytanie
{
    QString sql;
    QList<jet::Value> params;
};

// The read-only members of a list window that the filter, find, grid and print commands use: grid() the
// window's data grid, DataSource() its data control (whose recordset feeds the grid); a window without
// them (the operational panel) gives nullptr.
class IListWindow
{
public:
    virtual ~IListWindow() = default;
    // The settings section of the window's stored filters ("Przedmioty", "Panel operacyjny", ...).
    virtual QString RegSection() const = 0;
    // The description of the filters in use.
    virtual QString FiltrOpis() const = 0;
    virtual DataGrid* grid() const = 0;
    virtual DataControl* DataSource() const = 0;
    // The field expression of each grid column, in lower case without its alias (what a stored filter
    // condition may test); empty for a window without a grid.
    virtual QStringList PolaFiltra() const { return {}; }
    // The query of the rows now shown, which the list's print templates print; empty for a window
    // without one.
    virtual ListaZapytanie Zapytanie() const { return {}; }
};
