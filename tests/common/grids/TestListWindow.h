/*
 * Builds a list window for grid tests. The data grid named "gridKVKAR" reads from the window's own
 * data control, and the optional sums box starts hidden. The window's event filter lays out the
 * box's children on every resize of the box. The window is loaded into the window registry only
 * after its children exist.
 */
#pragma once

#include "DataControl.h"
#include "DataGrid.h"
#include "FlexGrid.h"
#include "IListWindow.h"
#include "WindowRegistry.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

// A list window for tests: a data grid on a data control and, below it, a sums box holding "gridSuma"
// (one row, one fixed column) and a scroll bar with an empty range, laid out as the item list lays its own.
class TestListWindow : public QWidget, public IListWindow
{
public:
    explicit TestListWindow(const QString& name, bool withSums = true)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_grid = new DataGrid(this);
        m_grid->setObjectName(QStringLiteral("gridKVKAR"));
        m_grid->setDataSource(&m_data);
        layout->addWidget(m_grid);
        // Without sums, box() and sums() return null and no event filter is installed.
        if (withSums) {
            m_box = new QWidget(this);
            m_box->setObjectName(QStringLiteral("pboxSuma"));
            m_sums = new FlexGrid(m_box);
            m_sums->setObjectName(QStringLiteral("gridSuma"));
            m_sums->setRows(1);
            m_sums->setFixedRows(0);
            m_sums->setFixedCols(1);
            m_sums->setScrollBars(FlexGrid::ScrollHorizontal);
            m_scr = new QScrollBar(Qt::Vertical, m_box);
            m_scr->setRange(0, 0);
            m_box->hide();
            layout->addWidget(m_box);
            m_box->installEventFilter(this);
        }
        WindowRegistry::Load(this);
    }

    QString RegSection() const override { return windowTitle(); }
    QString FiltrOpis() const override { return QString(); }
    DataGrid* grid() const override { return m_grid; }
    DataControl* DataSource() const override { return const_cast<DataControl*>(&m_data); }

    DataControl& data() { return m_data; }
    QWidget* box() const { return m_box; }
    FlexGrid* sums() const { return m_sums; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The scroll bar takes the grid's own scroll bar width at the right edge, and the sums
        // grid fills the rest two pixels down. For example, a 700 by 40 box with a 17-pixel hint
        // puts the scroll bar at x 683 and makes the sums grid 683 by 38.
        if (watched == m_box && event->type() == QEvent::Resize) {
            const int scr = m_grid->verticalScrollBar()->sizeHint().width();
            m_scr->setGeometry(m_box->width() - scr, 0, scr, m_box->height());
            m_sums->setGeometry(0, 2, m_box->width() - scr, m_box->height() - 2);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    DataControl m_data;
    DataGrid* m_grid = nullptr;
    QWidget* m_box = nullptr;
    FlexGrid* m_sums = nullptr;
    QScrollBar* m_scr = nullptr;
};
