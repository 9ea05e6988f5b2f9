#include "choice_groups.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>

namespace {
QGridLayout *MakeGrid(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    return grid;
}

// Items fill a row from the left before the next row starts.
void Place(QGridLayout *grid, QWidget *button, int index, int columns)
{
    grid->addWidget(button, index / columns, index % columns);
}

void ClearGrid(QGridLayout *grid)
{
    // Empty columns and rows of a longer item list must not keep their stretch.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
}

void StretchColumns(QGridLayout *grid, int columns)
{
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}
} // namespace

// ---- RadioGroup -------------------------------------------------------------------------------------

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent)
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    grid_ = MakeGrid(this);
}

void RadioGroup::setColumns(int columns)
{
    columns_ = columns < 1 ? 1 : columns;
    rebuild();
}

void RadioGroup::setItems(const QStringList &items)
{
    items_ = items;
    rebuild();
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    quiet_ = true;
    if (QAbstractButton *b = button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = group_->checkedButton()) {
        // An exclusive group never lets its last checked button go.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    quiet_ = false;
}

QAbstractButton *RadioGroup::button(int index) const
{
    return group_->button(index);
}

void RadioGroup::rebuild()
{
    for (QAbstractButton *b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    ClearGrid(grid_);
    for (int i = 0; i < count(); ++i) {
        auto *b = new QRadioButton(items_[i], this);
        b->setAccessibleName(items_[i]);
        group_->addButton(b, i);
        Place(grid_, b, i, columns_);
        connect(b, &QAbstractButton::toggled, this, [this, i](bool checked) {
            if (checked && !quiet_)
                emit itemClicked(i);
        });
    }
    StretchColumns(grid_, columns_);
}

// ---- CheckGroup -------------------------------------------------------------------------------------

CheckGroup::CheckGroup(QWidget *parent) : QGroupBox(parent)
{
    grid_ = MakeGrid(this);
}

void CheckGroup::setColumns(int columns)
{
    columns_ = columns < 1 ? 1 : columns;
    rebuild();
}

void CheckGroup::setItems(const QStringList &items)
{
    items_ = items;
    rebuild();
}

bool CheckGroup::isChecked(int index) const
{
    const QAbstractButton *b = button(index);
    return b != nullptr && b->isChecked();
}

void CheckGroup::setChecked(int index, bool checked)
{
    if (QAbstractButton *b = button(index)) {
        quiet_ = true;
        b->setChecked(checked);
        quiet_ = false;
    }
}

void CheckGroup::setItemEnabled(int index, bool enabled)
{
    if (QAbstractButton *b = button(index))
        b->setEnabled(enabled);
}

QAbstractButton *CheckGroup::button(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void CheckGroup::rebuild()
{
    // The ticks go with the items: a new list starts unticked.
    qDeleteAll(buttons_);
    buttons_.clear();
    ClearGrid(grid_);
    for (int i = 0; i < count(); ++i) {
        auto *b = new QCheckBox(items_[i], this);
        b->setAccessibleName(items_[i]);
        buttons_.append(b);
        Place(grid_, b, i, columns_);
        connect(b, &QAbstractButton::toggled, this, [this, i](bool checked) {
            if (!quiet_)
                emit itemToggled(i, checked);
        });
    }
    StretchColumns(grid_, columns_);
}
