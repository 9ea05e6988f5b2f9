#include "list_grid.h"

#include <QComboBox>

FunctionColumnDelegate::FunctionColumnDelegate(Names names, Editable editable, Chosen chosen, QObject *parent)
    : QStyledItemDelegate(parent), names_(std::move(names)), editable_(std::move(editable)), chosen_(std::move(chosen))
{
}

QWidget *FunctionColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    if (index.column() != 1 || !editable_())
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setAccessibleName(QStringLiteral("Function"));
    combo->addItems(names_());
    const int row = index.row() + 1;
    // Only a choice the user makes counts; filling the editor from code does not.
    connect(combo, &QComboBox::activated, combo, [this, combo, row](int item) { chosen_(row, combo->itemText(item)); });
    return combo;
}

void FunctionColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const int at = combo->findText(index.data().toString());
    combo->setCurrentIndex(at);
}

void FunctionColumnDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The window writes the cell itself when a name is chosen.
}
