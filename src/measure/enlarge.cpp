// The "Enlarge " page: the first four list items in large read-outs, and the chooser that changes
// an item's function by clicking its box.

#include "app/zemform.h"
#include "measure/enlarge_box.h"
#include "measure/functions.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

void TZEMForm::BuildEnlargeBoxes()
{
    enlargeBoxes = {{
        {measure.Item1Box, measure.Item1MainLab, measure.Item1MainUnitLab, measure.Item1MaxLab, measure.Item1MaxUnitLab,
         measure.Item1MinLab, measure.Item1MinUnitLab},
        {measure.Item2Box, measure.Item2MainLab, measure.Item2MainUnitLab, measure.Item2MaxLab, measure.Item2MaxUnitLab,
         measure.Item2MinLab, measure.Item2MinUnitLab},
        {measure.Item3Box, measure.Item3MainLab, measure.Item3MainUnitLab, measure.Item3MaxLab, measure.Item3MaxUnitLab,
         measure.Item3MinLab, measure.Item3MinUnitLab},
        {measure.Item4Box, measure.Item4MainLab, measure.Item4MainUnitLab, measure.Item4MaxLab, measure.Item4MaxUnitLab,
         measure.Item4MinLab, measure.Item4MinUnitLab},
    }};
    // Every way of pressing a box (mouse, keyboard, assistive technology) opens the chooser.
    connect(measure.Item1Box, &EnlargeBox::pressed, this, [this] { Item1BoxClick(); });
    connect(measure.Item2Box, &EnlargeBox::pressed, this, [this] { Item2BoxClick(); });
    connect(measure.Item3Box, &EnlargeBox::pressed, this, [this] { Item3BoxClick(); });
    connect(measure.Item4Box, &EnlargeBox::pressed, this, [this] { Item4BoxClick(); });
    EnlargeFunGroup = new QButtonGroup(this);
    EnlargeFunGroup->setExclusive(true);
}

void TZEMForm::FillEnlargeFunctions()
{
    const int mode = MeasModeItem();
    // Energy, charge, time and range items cannot be shown on the meter's screen, so they are offered
    // only while the list is not mirrored there.
    const int last = measure.ListMeasItemScreenSync->isChecked() ? 18 : 27;
    auto *layout = static_cast<QGridLayout *>(enlargeUi.EnlargeFunRadioGroup->layout());
    // Three columns, each filled from the top before the next one starts.
    const int perColumn = (last + 1 + 2) / 3;
    const int count = static_cast<int>(EnlargeFunGroup->buttons().size());
    if (count != last + 1) {
        for (QAbstractButton *button : EnlargeFunGroup->buttons()) {
            EnlargeFunGroup->removeButton(button);
            delete button;
        }
        for (int code = 0; code <= last; ++code) {
            auto *button = new QRadioButton(enlargeUi.EnlargeFunRadioGroup);
            EnlargeFunGroup->addButton(button, code);
            layout->addWidget(button, code % perColumn, code / perColumn);
        }
    }
    // The same choices under another mode only change their names (Vdc or Vrms, Idc or Irms): the
    // buttons are kept, as the set-up record and every mode change come through here.
    for (int code = 0; code <= last; ++code) {
        QAbstractButton *button = EnlargeFunGroup->button(code);
        const QString name = QString::fromStdString(std::string(zem::ListName(code, mode)));
        if (button->text() != name) {
            button->setText(name);
            button->setAccessibleName(name);
        }
    }
}

void TZEMForm::EnlargeBoxClick(int item)
{
    // Off-line and during a run the boxes are disabled: the list may not change then.
    if (item < 1 || item > 4 || !enlargeBoxes[static_cast<std::size_t>(item - 1)].box->isEnabled())
        return;
    EnlargeItemSel = item;
    ui.ZEMPage->setEnabled(false);
    if (QAbstractButton *button = EnlargeFunGroup->button(list.ListItemFunc[static_cast<std::size_t>(item)])) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = EnlargeFunGroup->checkedButton()) {
        // A function the chooser does not offer: nothing is chosen rather than the previous box's.
        EnlargeFunGroup->setExclusive(false);
        checked->setChecked(false);
        EnlargeFunGroup->setExclusive(true);
    }
    SetEnlargeItemPanel->show();
    SetEnlargeItemPanel->raise();
    SetEnlargeItemPanel->setFocus();
}

void TZEMForm::Item1BoxClick()
{
    EnlargeBoxClick(1);
}
void TZEMForm::Item2BoxClick()
{
    EnlargeBoxClick(2);
}
void TZEMForm::Item3BoxClick()
{
    EnlargeBoxClick(3);
}
void TZEMForm::Item4BoxClick()
{
    EnlargeBoxClick(4);
}

void TZEMForm::CloseEnlargeChooser()
{
    SetEnlargeItemPanel->hide();
    ui.ZEMPage->setEnabled(true);
    measure.EnlargePanel->setFocus();
}

void TZEMForm::EnlargeFunOkBtnClick()
{
    const int item = EnlargeItemSel;
    const int code = EnlargeFunGroup->checkedId();
    if (item >= 1 && item <= 4 && code >= 0) {
        list.ListItemFunc[static_cast<std::size_t>(item)] = code;
        ClearListRow(item);
        SetListName(item, code);
        InitEnlargeBox(item);
        // A lost link has already gone off-line; the chooser closes all the same.
        if (measure.ListMeasItemScreenSync->isChecked() && code < 19
            && code != list.ScreenItemFunc[static_cast<std::size_t>(item)])
            (void)MirrorScreenItem(item, code);
    }
    CloseEnlargeChooser();
}

void TZEMForm::EnlargeFunCancelBtnClick()
{
    CloseEnlargeChooser();
}

void TZEMForm::InitEnlargeBox(int n)
{
    const int first = n == 0 ? 1 : n;
    const int last = n == 0 ? 4 : n;
    for (int i = first; i <= last && i <= 4; ++i) {
        const EnlargeBoxWidgets &w = enlargeBoxes[static_cast<std::size_t>(i - 1)];
        const QString dashes = QStringLiteral("------");
        for (QLabel *number : {w.main, w.max, w.min})
            number->setText(dashes);
        if (i == 1 || i <= list.ListItemCount) {
            const QString unit = QString::fromStdString(
                std::string(zem::UnitOfFunction(list.ListItemFunc[static_cast<std::size_t>(i)])));
            w.box->setTitle(QStringLiteral("Item%1-").arg(i) + ListCell(i, 1));
            for (QLabel *label : {w.mainUnit, w.maxUnit, w.minUnit})
                label->setText(unit);
            w.box->setVisible(true);
            w.box->setEnabled(true);
        } else {
            w.box->setTitle(QStringLiteral("Item%1").arg(i));
            for (QLabel *label : {w.mainUnit, w.maxUnit, w.minUnit})
                label->setText(QStringLiteral("--"));
            w.box->setVisible(false);
            w.box->setEnabled(false);
        }
    }
}

namespace {
void ShowSplit(const QString &text, QLabel *number, QLabel *unit)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) {
        number->setText(trimmed);
        unit->clear();
        return;
    }
    number->setText(trimmed.left(blank));
    unit->setText(trimmed.mid(blank + 1));
}
} // namespace

void TZEMForm::RefreshEnlarge()
{
    for (int i = 1; i <= 4 && i <= list.ListItemCount; ++i) {
        const EnlargeBoxWidgets &w = enlargeBoxes[static_cast<std::size_t>(i - 1)];
        ShowSplit(ListCell(i, 2), w.main, w.mainUnit);
        ShowSplit(ListCell(i, 3), w.max, w.maxUnit);
        ShowSplit(ListCell(i, 4), w.min, w.minUnit);
    }
}
