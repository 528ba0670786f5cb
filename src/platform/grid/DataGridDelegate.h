#pragma once

#include <QStyledItemDelegate>

// Paints the cells of a data grid, the whole current row highlighted.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
