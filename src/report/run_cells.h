#pragma once
// Reading and writing cells of the report page's grids. Every cell of the result grids exists from
// the start, centred, so a text written later keeps its alignment and colours. The result and history
// grids show what the test measured and the files hold: no cell of theirs takes typing.

#include <QString>
#include <QTableWidget>
#include <QTableWidgetItem>

inline QString CellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline QTableWidgetItem *CellItem(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    return item;
}

inline void PutCell(QTableWidget *grid, int row, int column, const QString &text)
{
    if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount())
        return;
    QTableWidgetItem *item = CellItem(grid, row, column);
    if (item->text() != text)
        item->setText(text);
}
