#include "list_grid.h"

#include <QComboBox>
#include <QSignalBlocker>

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
    // A choice counts however it is made (mouse, keys, a screen reader setting the value); filling the
    // editor from code does not (see setEditorData).
    connect(combo, &QComboBox::currentIndexChanged, combo, [this, combo, row](int item) {
        if (item >= 0)
            chosen_(row, combo->itemText(item));
    });
    return combo;
}

void FunctionColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const int at = combo->findText(index.data().toString());
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(at);
}

void FunctionColumnDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The window writes the cell itself when a name is chosen.
}
