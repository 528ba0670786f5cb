#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// A grid of text cells: rows and columns of plain text, leading fixed rows and columns that do not scroll,
// column widths in twips and scrolling by whole rows and columns (TopRow, LeftCol count the first scrollable
// row and column shown).
class FlexGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Alignment numbers of a column.
    enum Alignment {
        AlignLeftTop = 0,
        AlignLeftCenter = 1,
        AlignLeftBottom = 2,
        AlignCenterTop = 3,
        AlignCenterCenter = 4,
        AlignCenterBottom = 5,
        AlignRightTop = 6,
        AlignRightCenter = 7,
        AlignRightBottom = 8,
        AlignGeneral = 9
    };
    // Scroll bar modes.
    enum ScrollBarsMode { ScrollNone = 0, ScrollHorizontal = 1, ScrollVertical = 2, ScrollBoth = 3 };

    static constexpr int DefaultColWidth = 960; // twips

    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return static_cast<int>(m_cells.size()); }
    void setRows(int rows);
    int Cols() const { return static_cast<int>(m_colWidth.size()); }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Appends a row; the text holds its cells separated by TAB.
    void AddItem(const QString& text);
    // Empties the text of every cell; rows, columns and widths stay.
    void Clear();

    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // Row height in twips; a row without a height of its own follows the font (-1 gives it back).
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);

    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);

    // First scrollable column shown (from FixedCols); a position past the point where the remaining columns
    // all fit is refused and the nearest allowed one taken.
    int LeftCol() const { return m_leftCol; }
    void setLeftCol(int col);
    int TopRow() const { return m_topRow; }
    void setTopRow(int row);

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int mode);

    // Rectangle of a cell in viewport pixels (empty when it is not shown).
    QRect cellRect(int row, int col) const;

signals:
    // The user scrolled the grid (LeftCol or TopRow changed through its scroll bars).
    void Scroll();
    void RowColChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    int maxLeftCol() const;
    int maxTopRow() const;
    int rowPixels(int row) const;
    int fixedWidth() const;
    int fixedHeight() const;
    int colX(int col) const;
    int rowY(int row) const;
    void updateScrollBars();

    std::vector<QStringList> m_cells;
    std::vector<int> m_colWidth;
    std::vector<int> m_colAlign;
    std::vector<int> m_rowHeight;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = 1;
    int m_col = 1;
    int m_leftCol = 1;
    int m_topRow = 1;
    int m_scrollBars = ScrollBoth;
    QColor m_backColor;
    bool m_settingScroll = false;
};
