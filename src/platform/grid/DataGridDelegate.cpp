/*
 * Tints every cell in the view's current row with the palette highlight at alpha 70, and clears
 * the focus state so no single cell draws a focus frame.
 */
#include "DataGridDelegate.h"

#include <QAbstractItemView>

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (view && view->currentIndex().isValid() && view->currentIndex().row() == index.row()) {
        QColor c = option->palette.color(QPalette::Highlight);
        c.setAlpha(70);
        option->backgroundBrush = QBrush(c);
    }
    option->state &= ~QStyle::State_HasFocus;
}
