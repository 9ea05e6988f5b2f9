// The "List Measure" page: which functions are listed, and the meter's numeric output list and
// screen items that follow the list.

#include "app/choice_groups.h"
#include "app/platform.h"
#include "app/zemform.h"
#include "measure/functions.h"
#include "measure/list_grid.h"
#include "measure/slot_table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidgetItem>

#include <algorithm>

namespace {
// Cap on list items. ListItemFunc holds 51 entries, with entry 0 repeating the count, so rows 1 to
// 50 index it directly.
constexpr int kMaxItems = 50;

// An answer of the item-count boxes: a whole number, 0 for anything else.
int CountAnswer(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are trimmed and anything that is not a whole number gives 0. For example,
    // " 7 " gives 7 and "abc" gives 0, which falls outside AskItemCount's range of 1 to 10 and is
    // asked again.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

// Both the drop-down's choices (ListNameChoices) and every cell text (ListName) go through this,
// so names and choices always follow the same mode.
int TZEMForm::MeasModeItem() const
{
    // Names follow the mode the meter is known to measure in, whatever the page's radio shows; before
    // a meter has reported its set-up, the page's start mode.
    return settings.KnownModeRead ? settings.KnownMode : zem::StartMeasMode;
}

void TZEMForm::SelectMeasModeItem(int item)
{
    // A mode outside the three keeps the page's choice.
    if (mainSet.MeasMode->button(item) != nullptr)
        mainSet.MeasMode->setItemIndex(item);
}

// The name list and the editable test are called each time an editor opens, so a change of mode or
// the start of a run needs no rebuild of the grid. Column 4 keeps its default width.
void TZEMForm::BuildListGrid()
{
    QTableWidget *grid = measure.ListMeasGrid;
    grid->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Function"), QStringLiteral("Measure"),
                                     QStringLiteral("Max"), QStringLiteral("Min")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 130);
    grid->setColumnWidth(2, 160);
    grid->setColumnWidth(3, 160);
    grid->setItemDelegate(new FunctionColumnDelegate(
        [this] {
            QStringList names;
            // A string_view need not end in a null, so its size is passed explicitly.
            for (std::string_view name : zem::ListNameChoices(MeasModeItem()))
                names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            return names;
        },
        [this] { return !cycle.Measuring; },
        [this](int row, const QString &name) { ListMeasGridComboChange(row, name); }, grid));
    grid->installEventFilter(this);
}

QString TZEMForm::ListCell(int row, int column) const
{
    // List rows count from 1 and grid rows from 0, so row 1 is grid row 0. A cell with no item
    // reads as empty text.
    const QTableWidgetItem *item = measure.ListMeasGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TZEMForm::SetListCell(int row, int column, const QString &text)
{
    QTableWidget *grid = measure.ListMeasGrid;
    // Only the user's edits of a cell run the grid's handlers.
    const QSignalBlocker quiet(grid);
    QTableWidgetItem *item = grid->item(row - 1, column);
    // Items are created on first write. Only column 1 (the function name) stays editable, so it is
    // the only cell the user can edit or open the drop-down on.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(QColor(0, 255, 0));
        if (column != 1)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row - 1, column, item);
    }
    item->setText(text);
}

// Renders the code under the current measuring mode, so the same code can show a different name
// after the mode changes.
void TZEMForm::SetListName(int row, int code)
{
    SetListCell(row, 1, QString::fromStdString(std::string(zem::ListName(code, MeasModeItem()))));
}

void TZEMForm::ClearListRow(int row)
{
    // Column 0, the item number, is kept.
    for (int column = 1; column <= 4; ++column)
        SetListCell(row, column, QString());
}

void TZEMForm::RenumberList()
{
    for (int row = 1; row <= measure.ListMeasGrid->rowCount(); ++row)
        SetListCell(row, 0, QString::number(row));
}

void TZEMForm::SetListRowCount(int count)
{
    QTableWidget *grid = measure.ListMeasGrid;
    const int before = grid->rowCount();
    grid->setRowCount(count);
    // Every new row gets items in all five columns, so later writes find cells that already carry
    // the colour and editable flags. Shrinking simply drops the trailing rows.
    for (int row = before + 1; row <= count; ++row)
        for (int column = 0; column <= 4; ++column)
            SetListCell(row, column, QString());
    RenumberList();
}

void TZEMForm::ResetList()
{
    // reset() restores the eight default items. Going to 0 rows first makes every row new, so all
    // cells are recreated empty before the names are written.
    list.reset();
    SetListRowCount(0);
    SetListRowCount(list.ListItemCount);
    for (int row = 1; row <= list.ListItemCount; ++row)
        SetListName(row, list.ListItemFunc[static_cast<std::size_t>(row)]);
}

void TZEMForm::ReadListFunctions(int row)
{
    // A cell text that names no function leaves the stored code unchanged.
    const int code = zem::LookUpFunction(ListCell(row, 1).toStdString()).value_or(-1);
    if (code >= 0)
        list.ListItemFunc[static_cast<std::size_t>(row)] = code;
}

std::optional<int> TZEMForm::AskItemCount(const QString &caption)
{
    // Asks again until the answer is 1 to 10. Cancelling or an empty answer gives nullopt. For
    // example, "15" shows both warnings in turn and asks again.
    for (;;) {
        const auto answer = platform_.inputBox(this, caption, QStringLiteral("Please key in Item"), QString());
        if (!answer || answer->isEmpty())
            return std::nullopt;
        const int n = CountAnswer(*answer);
        if (n >= 1 && n <= 10)
            return n;
        ShowWarning(QStringLiteral("Wrong 1 <= key in item <=10 !"));
        ShowWarning(QStringLiteral(" 1 <= Item <= 50 "));
    }
}

bool TZEMForm::MirrorScreenItem(int row, int code)
{
    // The screen record is updated before sending, so it changes even when the link then fails.
    list.ScreenItemFunc[static_cast<std::size_t>(row)] = code;
    WarnTimerSuspended = true;
    SendScreenItem(row, code);
    WarnTimerSuspended = false;
    // A RetryCount of 3 or more after the send is taken as a dead link. The meter is reported
    // off-line and callers stop sending further items.
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return false;
    }
    return true;
}

// Sends the screen items of rows first to last (step 1 or -1) whose functions the screen can show;
// false when the link failed.
bool TZEMForm::SendScreenItems(int first, int last, int step)
{
    // step -1 walks downward. For example, (8, 3, -1) sends rows 8, 7, 6, 5, 4 and 3. Only codes
    // below 19 are sent.
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
        if (code < 19 && !MirrorScreenItem(row, code))
            return false;
    }
    return true;
}

void TZEMForm::AddListItems(bool fromButton)
{
    const int before = list.ListItemCount;
    if (before >= kMaxItems) {
        ShowWarning(QStringLiteral(" 1 <= Item <= 50 "));
        return;
    }
    const auto added = AskItemCount(QStringLiteral("Apply Item"));
    if (!added)
        return;
    // The total is capped at 50. For example, 45 items plus 10 gives 50, so only 5 rows are added.
    const int count = std::min(before + *added, kMaxItems);
    SetListRowCount(count);
    for (int row = before + 1; row <= count; ++row) {
        list.ListItemFunc[static_cast<std::size_t>(row)] = 0;
        SetListName(row, 0);
    }
    list.ListItemCount = count;
    list.ListItemFunc[0] = count;
    measure.ListMeasureDataPanel->setFocus();
    // The F2 path stops here, so neither the screen items nor the boxes are touched.
    if (!fromButton)
        return;
    // Screen sync only runs when the whole list fits in 8. For example, 6 items plus 5 gives 11,
    // and not even rows 7 and 8 are sent.
    if (measure.ListMeasItemScreenSync->isChecked() && count <= 8 && !SendScreenItems(before + 1, count, 1))
        return;
    // Only new rows among 1 to 4 get a box. For example, going from 2 items to 6 initialises boxes
    // 3 and 4.
    if (before < 4)
        for (int box = before + 1; box <= std::min(count, 4); ++box)
            InitEnlargeBox(box);
}

void TZEMForm::InsertItemBtnClick()
{
    AddListItems(true);
}

void TZEMForm::DelItemBtnClick()
{
    if (list.ListItemCount <= 1) {
        ShowWarning(QStringLiteral(" 1 <= Item <= 50 "));
        return;
    }
    const auto removed = AskItemCount(QStringLiteral("Delete Item"));
    if (!removed)
        return;
    // Never fewer than one item. For example, 5 items minus 10 leaves 1.
    const int count = std::max(list.ListItemCount - *removed, 1);
    // Codes of dropped rows are zeroed, so rows added later do not pick up stale functions.
    for (int row = count + 1; row <= list.ListItemCount; ++row)
        list.ListItemFunc[static_cast<std::size_t>(row)] = 0;
    SetListRowCount(count);
    list.ListItemCount = count;
    list.ListItemFunc[0] = count;
    measure.ListMeasureDataPanel->setFocus();
    // The boxes of removed items must not go on showing them.
    for (int box = count + 1; box <= 4; ++box)
        InitEnlargeBox(box);
}

int TZEMForm::CurrentListRow() const
{
    // Gives 0 when the grid has no current row (currentRow is -1).
    return measure.ListMeasGrid->currentRow() + 1;
}

void TZEMForm::ListMeasGridAutoInsertRow(int row)
{
    QTableWidget *grid = measure.ListMeasGrid;
    // This is called after the row was inserted, so rowCount is already one more than the list. A
    // 51st row is taken out again.
    if (grid->rowCount() > kMaxItems) {
        ShowWarning(QStringLiteral(" 1 <= Item <= 50 !"));
        grid->removeRow(row - 1);
        RenumberList();
        return;
    }
    // Shifts codes up from the end down to row. For example, with 3 items and row 2:
    // func[4]=func[3], func[3]=func[2], then func[2]=0.
    for (int i = list.ListItemCount; i >= row; --i)
        list.ListItemFunc[static_cast<std::size_t>(i + 1)] = list.ListItemFunc[static_cast<std::size_t>(i)];
    list.ListItemFunc[static_cast<std::size_t>(row)] = 0;
    list.ListItemCount = grid->rowCount();
    list.ListItemFunc[0] = list.ListItemCount;
    for (int column = 0; column <= 4; ++column)
        SetListCell(row, column, QString());
    SetListName(row, 0);
    RenumberList();
    // Every item from row onward moved, so screen items 8 down to row are sent again.
    if (measure.ListMeasItemScreenSync->isChecked() && row <= 8 && !SendScreenItems(8, row, -1))
        return;
    // Boxes from the current row up to 4 are re-initialised, because the items they showed have
    // shifted.
    for (int box = CurrentListRow(); box >= 1 && box <= 4; ++box)
        InitEnlargeBox(box);
}

bool TZEMForm::ListMeasGridCanDeleteRow(int row)
{
    // The row's cells are cleared before deciding. When it is the only item, the row stays with
    // function 0 and its box is reset instead of being removed.
    ClearListRow(row);
    if (list.ListItemCount <= 1) {
        list.ListItemFunc[static_cast<std::size_t>(row)] = 0;
        SetListName(row, 0);
        InitEnlargeBox(row);
        return false;
    }
    return true;
}

void TZEMForm::ListMeasGridAutoDeleteRow(int row)
{
    const int before = list.ListItemCount;
    // This is called after the grid row was removed. Later codes move down one. For example, with
    // 5 items and row 2 deleted, func[2..4] take func[3..5] and func[5] becomes 0.
    for (int i = row; i < before; ++i)
        list.ListItemFunc[static_cast<std::size_t>(i)] = list.ListItemFunc[static_cast<std::size_t>(i + 1)];
    // Entries past the new count up to 50 are zeroed.
    list.ListItemCount = measure.ListMeasGrid->rowCount();
    for (int i = list.ListItemCount + 1; i <= kMaxItems; ++i)
        list.ListItemFunc[static_cast<std::size_t>(i)] = 0;
    list.ListItemFunc[0] = list.ListItemCount;
    RenumberList();
    if (measure.ListMeasItemScreenSync->isChecked() && row <= 8 && !SendScreenItems(8, row, -1))
        return;
    for (int box = CurrentListRow(); box >= 1 && box <= 4; ++box)
        InitEnlargeBox(box);
}

void TZEMForm::ListMeasGridComboChange(int row, const QString &name)
{
    const std::optional<int> code = zem::LookUpFunction(name.toStdString());
    if (!code) {
        // Not a function: the cell goes back to the item's function and nothing else changes.
        SetListName(row, list.ListItemFunc[static_cast<std::size_t>(row)]);
        return;
    }
    // A valid choice clears the row's name, measure, max and min cells before writing the name, so
    // old readings do not stay next to a new function.
    ClearListRow(row);
    SetListCell(row, 1, name);
    list.ListItemFunc[static_cast<std::size_t>(row)] = *code;
    // Closes any persistent editor on the current cell and moves focus to the data panel.
    measure.ListMeasGrid->closePersistentEditor(measure.ListMeasGrid->currentItem());
    measure.ListMeasureDataPanel->setFocus();
}

void TZEMForm::ListMeasGridItemChanged(int row, int column, const QString &text)
{
    // Only function-column edits of existing items count, so item numbers and other cells are
    // ignored.
    if (column != 1 || row < 1 || row > list.ListItemCount)
        return;
    // A name written into the cell by other means than the drop-down (an assistive technology's
    // "set text", for one) is a choice like any other, and is refused where the drop-down would not
    // open: off-line and during a run.
    if (!measure.ListMeasGrid->isEnabled() || cycle.Measuring) {
        SetListName(row, list.ListItemFunc[static_cast<std::size_t>(row)]);
        return;
    }
    ListMeasGridComboChange(row, text);
}

void TZEMForm::ListMeasGridExit()
{
    const int row = CurrentListRow();
    if (row < 1)
        return;
    const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
    // Sends the current row's screen item when the user leaves the grid. This happens only with
    // sync on, row within 8, a code below 19 and a code that differs from the one last sent.
    if (measure.ListMeasItemScreenSync->isChecked() && row <= 8 && code < 19
        && code != list.ScreenItemFunc[static_cast<std::size_t>(row)] && !MirrorScreenItem(row, code))
        return;
    if (row <= 4)
        InitEnlargeBox(row);
}

bool TZEMForm::ListMeasGridKeyDown(int key)
{
    QTableWidget *grid = measure.ListMeasGrid;
    // F2 adds items even during a run. Insert and Delete are refused then, and false leaves the
    // key to normal handling.
    if (key == Qt::Key_F2) {
        AddListItems(false);
        return true;
    }
    if (cycle.Measuring)
        return false;
    // With no current row, row 1 is used.
    const int row = std::max(CurrentListRow(), 1);
    if (key == Qt::Key_Insert) {
        grid->insertRow(row - 1);
        // The new row becomes the current one, as the item that was there moves down.
        grid->setCurrentCell(row - 1, std::max(grid->currentColumn(), 0));
        ListMeasGridAutoInsertRow(row);
        return true;
    }
    if (key == Qt::Key_Delete) {
        // The grid row goes only when the list keeps at least one item, and the list is updated
        // after the grid.
        if (ListMeasGridCanDeleteRow(row)) {
            grid->removeRow(row - 1);
            ListMeasGridAutoDeleteRow(row);
        }
        return true;
    }
    return false;
}

void TZEMForm::ListMeasItemScreenSyncClick(bool checked)
{
    if (!checked)
        return;
    // On checking, sends the first items (up to 8) that differ from what the meter was last sent,
    // stopping at the first link failure.
    const int last = std::min(list.ListItemCount, 8);
    for (int row = 1; row <= last; ++row) {
        const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
        if (code < 19 && code != list.ScreenItemFunc[static_cast<std::size_t>(row)] && !MirrorScreenItem(row, code))
            return;
    }
    InitEnlargeBox(0);
}

void TZEMForm::MeasResultPageChange(int index)
{
    // Focus only moves while connected. Pages 0 and 1 are skipped during a run, page 2 always
    // takes focus, and any other index goes to the THD panel.
    if (!link.Connected)
        return;
    switch (index) {
    case 0:
        if (!cycle.Measuring)
            measure.ListMeasureDataPanel->setFocus();
        break;
    case 1:
        if (!cycle.Measuring)
            measure.EnlargePanel->setFocus();
        break;
    case 2:
        measure.MeasureIntegratorPanel->setFocus();
        break;
    default:
        measure.THDPanel->setFocus();
        break;
    }
}
