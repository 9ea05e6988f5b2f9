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
    for (QAbstractButton *b : group_->buttons()) {
        const int i = group_->id(b);
        grid_->removeWidget(b);
        Place(grid_, b, i, columns_);
    }
    rebuild();
}

void RadioGroup::setItems(const QStringList &items)
{
    if (items == items_) {
        // The same list again (the range lists are refilled after every set-up read-out): only the
        // selection goes, the layout stays untouched.
        setItemIndex(-1);
        return;
    }
    items_ = items;
    rebuild();
}

int RadioGroup::itemIndex() const
{
    const int id = group_->checkedId();
    return id < count() ? id : -1;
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
    // Buttons beyond the items are kept hidden for a longer list; they are no items.
    return index < count() ? group_->button(index) : nullptr;
}

void RadioGroup::rebuild()
{
    // The buttons stay where they are and take the new captions; a shorter list hides the buttons
    // it does not need, a longer one shows them again. The range lists change with every crest-factor
    // or skipping change, and new widgets would cost far more than new captions.
    setItemIndex(-1);
    quiet_ = true;
    ClearGrid(grid_);
    for (int i = 0; i < count() || group_->button(i) != nullptr; ++i) {
        QAbstractButton *b = group_->button(i);
        if (i >= count()) {
            b->hide();
            continue;
        }
        if (b == nullptr) {
            b = new QRadioButton(this);
            group_->addButton(b, i);
            Place(grid_, b, i, columns_);
            connect(b, &QAbstractButton::toggled, this, [this, i](bool checked) {
                if (checked && !quiet_ && i < count())
                    emit itemClicked(i);
            });
        }
        if (b->text() != items_[i]) {
            b->setText(items_[i]);
            b->setAccessibleName(items_[i]);
        }
        b->setVisible(true);
    }
    StretchColumns(grid_, columns_);
    quiet_ = false;
}

// ---- CheckGroup -------------------------------------------------------------------------------------

CheckGroup::CheckGroup(QWidget *parent) : QGroupBox(parent)
{
    grid_ = MakeGrid(this);
}

void CheckGroup::setColumns(int columns)
{
    columns_ = columns < 1 ? 1 : columns;
    for (int i = 0; i < buttons_.size(); ++i) {
        grid_->removeWidget(buttons_[i]);
        Place(grid_, buttons_[i], i, columns_);
    }
    rebuild();
}

void CheckGroup::setItems(const QStringList &items)
{
    if (items == items_) {
        // The same list again: the boxes start over unticked and enabled, the layout stays.
        quiet_ = true;
        for (QAbstractButton *b : buttons_) {
            b->setChecked(false);
            b->setEnabled(true);
        }
        quiet_ = false;
        return;
    }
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
    // As for the radio groups: the boxes are kept and take the new captions. The ticks go with the
    // items: a new list starts unticked and enabled.
    quiet_ = true;
    while (buttons_.size() > count())
        delete buttons_.takeLast();
    ClearGrid(grid_);
    for (int i = 0; i < count(); ++i) {
        if (i == buttons_.size()) {
            auto *box = new QCheckBox(this);
            buttons_.append(box);
            Place(grid_, box, i, columns_);
            connect(box, &QAbstractButton::toggled, this, [this, i](bool checked) {
                if (!quiet_)
                    emit itemToggled(i, checked);
            });
        }
        QAbstractButton *b = buttons_[i];
        if (b->text() != items_[i]) {
            b->setText(items_[i]);
            b->setAccessibleName(items_[i]);
        }
        b->setChecked(false);
        b->setEnabled(true);
    }
    StretchColumns(grid_, columns_);
    quiet_ = false;
}
