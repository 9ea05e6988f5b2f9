#pragma once
// The page's radio groups and check groups: a titled box of radio buttons (or check boxes) laid out
// in a fixed number of columns, whose items can be replaced at run time (the range lists change with
// the crest factor and range skipping).
//
// Only a user's choice reaches the handlers: itemClicked / itemToggled are emitted when a button is
// changed by the mouse, the keyboard or an assistive technology (they hang on the buttons' toggled
// signal), never by the setters below, which change the buttons quietly.

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    int columns() const { return columns_; }
    void setColumns(int columns);
    // Replaces the items; no item is selected afterwards.
    void setItems(const QStringList &items);
    QStringList items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    // The selected item, -1 when none is.
    int itemIndex() const;
    // Selects an item without running any handler; an index outside the items selects none.
    void setItemIndex(int index);
    QAbstractButton *button(int index) const;

signals:
    // The user selected this item.
    void itemClicked(int index);

private:
    void rebuild();
    QButtonGroup *group_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QStringList items_;
    int columns_ = 1;
    bool quiet_ = false;
};

class CheckGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit CheckGroup(QWidget *parent = nullptr);

    int columns() const { return columns_; }
    void setColumns(int columns);
    // Replaces the items, all unticked and enabled.
    void setItems(const QStringList &items);
    QStringList items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    bool isChecked(int index) const;
    // Ticks or unticks an item without running any handler.
    void setChecked(int index, bool checked);
    void setItemEnabled(int index, bool enabled);
    QAbstractButton *button(int index) const;

signals:
    // The user ticked or unticked this item.
    void itemToggled(int index, bool checked);

private:
    void rebuild();
    QGridLayout *grid_ = nullptr;
    QList<QAbstractButton *> buttons_;
    QStringList items_;
    int columns_ = 1;
    bool quiet_ = false;
};
