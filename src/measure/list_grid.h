#pragma once
// The list grid's function editor: a drop-down of the function names, offered only in the function
// column and only while no measurement runs. Choosing a name reports it to the window.

#include <QStyledItemDelegate>

#include <functional>

class FunctionColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Names = std::function<QStringList()>;
    using Editable = std::function<bool()>;
    using Chosen = std::function<void(int row, const QString &name)>;

    FunctionColumnDelegate(Names names, Editable editable, Chosen chosen, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Names names_;
    Editable editable_;
    Chosen chosen_;
};
