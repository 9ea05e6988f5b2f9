// Editing the measured-item list and the enlarged view, off-line (nothing is sent to a meter).

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>

namespace {

// A set-up record as the meter reports it: the measure mode (item of the MeasMode radio), the
// integrator function (0 Watt, 1 Ampere) and the screen items of the start list (Vrms, Irms, P, VA,
// VHz, PF, VAR, IHz).
zem::SetupRecord MeterSetup(int modeItem, int integFunction = 0)
{
    zem::SetupRecord record;
    // Only the fields written below are set; the rest keep what a default-constructed record
    // holds. Both radio indexes go in one higher than the item, so modeItem 0 (DC in the tests
    // below) is stored as 1.
    record.field[72] = modeItem + 1;
    record.field[61] = integFunction + 1;
    // These are the meter's screen codes, not the list codes the window keeps for the same names
    // (compare 0, 3, 6, 9, 15, 11, 10, 16 in StartsWithEightItems).
    const int screenCodes[] = {0, 4, 8, 11, 17, 13, 12, 18};
    // Row r of the start list goes to field 72 + r, so rows 1 to 8 fill fields 73 to 80, right
    // after the mode field.
    for (int row = 1; row <= 8; ++row)
        record.field[static_cast<std::size_t>(72 + row)] = screenCodes[row - 1];
    return record;
}

// A fresh form over a TestPlatform: its inputs queue answers the form's prompts and its messages()
// lists every prompt and warning shown. No meter is attached, so the form is off-line unless a
// test unlocks its panels.
class ListWindow : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TZEMForm>(platform); }
    // List rows are 1-based here while grid rows start at 0; list row 3 is grid row 2, as the
    // editor test shows. Column 1 holds the function name.
    QString name(int row) const { return form->ListCell(row, 1); }
    // Ticks the screen tick box as code does, without its handler.
    void tickScreenSync()
    {
        // The blocker keeps the toggle from reaching the form's handler, so only the tick changes;
        // the tests then call FillEnlargeFunctions to rebuild the chooser from it.
        const QSignalBlocker quiet(form->measure.ListMeasItemScreenSync);
        form->measure.ListMeasItemScreenSync->setChecked(true);
    }
    void pressKey(QWidget *w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers straight to w, whatever widget has the focus, and returns once the
        // handler has run, so the checks that follow see its effect.
        QApplication::sendEvent(w, &press);
    }
    // ListItemFunc[0] holds the item count (8 at start, 50 when full), so row r's code is at index
    // r; a row past the count reads 0.
    int code(int row) const { return form->list.ListItemFunc[static_cast<std::size_t>(row)]; }
    void setCount(int n)
    {
        // Grow or shrink through the buttons, as a user would.
        while (form->list.ListItemCount < n) {
            // One press adds or deletes at most ten items, the most an answer may ask for: growing
            // from 8 to 45 takes presses of 10, 10, 10 and 7.
            platform.inputs.push_back(QString::number(std::min(10, n - form->list.ListItemCount)));
            form->InsertItemBtnClick();
        }
        while (form->list.ListItemCount > n) {
            platform.inputs.push_back(QString::number(std::min(10, form->list.ListItemCount - n)));
            form->DelItemBtnClick();
        }
        // The presses' prompts are dropped so that each test checks only its own messages.
        platform.clearRecords();
    }

    // Declared before form, so it is destroyed after it: the form keeps using the platform it was
    // built with.
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(ListWindow, StartsWithEightItems)
{
    const QStringList names{"Vrms", "Irms", "P", "VA", "VHz", "PF", "VAR", "IHz"};
    // The list codes are not consecutive (Irms is 3, P is 6), so code(row) is not row - 1.
    const int codes[] = {0, 3, 6, 9, 15, 11, 10, 16};
    ASSERT_EQ(form->list.ListItemCount, 8);
    EXPECT_EQ(form->list.ListItemFunc[0], 8);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(name(row), names[row - 1]);
        EXPECT_EQ(code(row), codes[row - 1]);
        // Column 0 numbers the rows from 1.
        EXPECT_EQ(form->ListCell(row, 0), QString::number(row));
    }
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 8);
    // SentSlotFunc also keeps its count at index 0, and starts equal to the list's.
    EXPECT_EQ(form->list.SentSlotFunc[0], 8);
}

TEST_F(ListWindow, AddingAndDeletingAreBoundedByOneAndFifty)
{
    setCount(45);
    platform.inputs.push_back(QStringLiteral("10"));
    // From 45, a request for 10 would pass 50; it is clipped to the 5 that fit, not refused.
    form->InsertItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 50);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 50);
    // New rows get Vrms, code 0.
    EXPECT_EQ(name(50), QStringLiteral("Vrms"));
    EXPECT_EQ(form->ListCell(50, 0), QStringLiteral("50"));
    EXPECT_EQ(form->list.ListItemFunc[0], 50);

    platform.clearRecords();
    // At 50 the press warns without asking how many, so no input is consumed.
    form->InsertItemBtnClick(); // full: no question is asked
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 "});

    setCount(3);
    platform.inputs.push_back(QStringLiteral("10"));
    // From 3, deleting 10 stops at one item; the freed rows are cleared to code 0, as code(2)
    // shows.
    form->DelItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 1);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 1);
    EXPECT_EQ(code(2), 0);

    platform.clearRecords();
    // At one item Delete only warns, with the same text as a full list.
    form->DelItemBtnClick();
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 "});
}

TEST_F(ListWindow, AnAnswerOutsideOneToTenIsAskedAgain)
{
    // 11 is out of range and x is not a number: each bad answer brings two warnings and the prompt
    // again, and the third answer, 2, takes the count from 8 to 10.
    platform.inputs = {QStringLiteral("11"), QStringLiteral("x"), QStringLiteral("2")};
    form->InsertItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 10);
    const std::vector<std::string> expected{
        "Apply Item|Please key in Item", "Warning|Wrong 1 <= key in item <=10 !", "Warning| 1 <= Item <= 50 ",
        "Apply Item|Please key in Item", "Warning|Wrong 1 <= key in item <=10 !", "Warning| 1 <= Item <= 50 ",
        "Apply Item|Please key in Item",
    };
    EXPECT_EQ(platform.messages(), expected);

    platform.clearRecords();
    // nullopt is a Cancel and an empty string an OK with nothing typed; neither changes the count.
    platform.inputs = {std::nullopt};
    form->DelItemBtnClick(); // Cancel
    platform.inputs = {QString()};
    form->DelItemBtnClick(); // empty answer
    EXPECT_EQ(form->list.ListItemCount, 10);
}

TEST_F(ListWindow, ChoosingAFunctionStoresItsCodeAndClearsTheRow)
{
    // A reading in row 3 that a new function must clear.
    form->SetListCell(3, 2, QStringLiteral("1.0 W"));
    form->ListMeasGridComboChange(3, QStringLiteral("THDV"));
    // THDV's list code is 17; the old reading belonged to the old function, hence the empty cell.
    EXPECT_EQ(code(3), 17);
    EXPECT_EQ(name(3), QStringLiteral("THDV"));
    EXPECT_EQ(form->ListCell(3, 2), QString());
    // A name not in the table leaves the code as it was.
    form->ListMeasGridComboChange(3, QStringLiteral("no such function"));
    EXPECT_EQ(code(3), 17);
}

// The function editor in a cell: opening it changes nothing; a new value counts however it is set,
// also without a click (keys on a closed list, or a screen reader setting the value).
TEST_F(ListWindow, TheFunctionEditorTakesAValueSetWithoutAClick)
{
    QTableWidget *grid = form->measure.ListMeasGrid;
    const QString before = name(3);
    grid->setCurrentCell(2, 1);
    // Opening the editor alone must not write anything back to the list.
    grid->openPersistentEditor(grid->item(2, 1));
    auto *combo = grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), before);
    EXPECT_EQ(name(3), before);
    // setCurrentIndex involves no click, so this shows the editor takes the value on an index
    // change.
    combo->setCurrentIndex(combo->findText(QStringLiteral("THDV")));
    EXPECT_EQ(name(3), QStringLiteral("THDV"));
    EXPECT_EQ(code(3), 17);
}

TEST_F(ListWindow, GridInsertAndDeleteKeysShiftTheItems)
{
    setCount(3); // Vrms, Irms, P
    form->measure.ListMeasGrid->setCurrentCell(1, 1);
    // Insert on grid row 1 (list row 2, Irms) puts a Vrms row there and moves Irms and P down:
    // codes 0, 3, 6 land on rows 2, 3, 4.
    EXPECT_TRUE(form->ListMeasGridKeyDown(Qt::Key_Insert));
    ASSERT_EQ(form->list.ListItemCount, 4);
    EXPECT_EQ(name(2), QStringLiteral("Vrms"));
    EXPECT_EQ(code(2), 0);
    EXPECT_EQ(code(3), 3);
    EXPECT_EQ(code(4), 6);
    EXPECT_EQ(form->ListCell(4, 0), QStringLiteral("4"));

    form->measure.ListMeasGrid->setCurrentCell(2, 1); // Irms
    // Deleting grid row 2, Irms now, pulls P up to row 3 and clears row 4 to 0.
    EXPECT_TRUE(form->ListMeasGridKeyDown(Qt::Key_Delete));
    ASSERT_EQ(form->list.ListItemCount, 3);
    EXPECT_EQ(code(3), 6);
    EXPECT_EQ(name(3), QStringLiteral("P"));
    EXPECT_EQ(code(4), 0);
}

TEST_F(ListWindow, TheLastItemCannotBeDeletedOnlyReset)
{
    setCount(1);
    form->ListMeasGridComboChange(1, QStringLiteral("P"));
    form->measure.ListMeasGrid->setCurrentCell(0, 1);
    // With one item Delete keeps the row but resets it to Vrms, code 0, so the list never becomes
    // empty.
    EXPECT_TRUE(form->ListMeasGridKeyDown(Qt::Key_Delete));
    EXPECT_EQ(form->list.ListItemCount, 1);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 1);
    EXPECT_EQ(name(1), QStringLiteral("Vrms"));
    EXPECT_EQ(code(1), 0);
}

TEST_F(ListWindow, AFiftyFirstGridRowIsRefused)
{
    setCount(50);
    form->measure.ListMeasGrid->setCurrentCell(10, 1);
    EXPECT_TRUE(form->ListMeasGridKeyDown(Qt::Key_Insert));
    EXPECT_EQ(form->list.ListItemCount, 50);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 50);
    // This grid warning ends with an exclamation mark; the button's warning does not.
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 !"});
}

TEST_F(ListWindow, EnlargedBoxesFollowTheList)
{
    setCount(2);
    // With two items only boxes 1 and 2 carry an item; boxes 3 and 4 are hidden, disabled and show
    // placeholder text.
    form->InitEnlargeBox(0);
    EXPECT_EQ(form->measure.Item1Box->title(), QStringLiteral("Item1-Vrms"));
    EXPECT_EQ(form->measure.Item2Box->title(), QStringLiteral("Item2-Irms"));
    EXPECT_EQ(form->measure.Item2MainUnitLab->text(), QStringLiteral("A"));
    // isVisibleTo is checked against the panel, so no window needs to be shown.
    EXPECT_TRUE(form->measure.Item2Box->isVisibleTo(form->measure.EnlargePanel));
    for (QGroupBox *box : {form->measure.Item3Box, form->measure.Item4Box}) {
        EXPECT_FALSE(box->isVisibleTo(form->measure.EnlargePanel));
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_EQ(form->measure.Item3Box->title(), QStringLiteral("Item3"));
    EXPECT_EQ(form->measure.Item4Box->title(), QStringLiteral("Item4"));
    EXPECT_EQ(form->measure.Item3MainLab->text(), QStringLiteral("------"));
    EXPECT_EQ(form->measure.Item3MinUnitLab->text(), QStringLiteral("--"));
}

TEST_F(ListWindow, ChooserSetsTheListItemOrCancels)
{
    // The chooser opens only from unlocked panels, which needs no meter here.
    form->UnlockOnLinePanels();
    form->FillEnlargeFunctions();
    form->Item3BoxClick();
    EXPECT_TRUE(form->SetEnlargeItemPanel->isVisibleTo(form.get()));
    // While the chooser is up the main page is disabled, so nothing else changes the list
    // meanwhile.
    EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
    // Chooser buttons are keyed by list code: id 6 is P, the same code that code(3) then reads.
    form->EnlargeFunGroup->button(6)->setChecked(true); // P
    form->EnlargeFunOkBtnClick();
    EXPECT_EQ(code(3), 6);
    EXPECT_EQ(name(3), QStringLiteral("P"));
    EXPECT_EQ(form->measure.Item3Box->title(), QStringLiteral("Item3-P"));
    EXPECT_EQ(form->measure.Item3MainUnitLab->text(), QStringLiteral("W"));
    EXPECT_FALSE(form->SetEnlargeItemPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());

    form->Item2BoxClick();
    // Opening checks the item's current function, Irms with code 3.
    EXPECT_TRUE(form->EnlargeFunGroup->button(3)->isChecked()); // Irms is the item's function
    form->EnlargeFunGroup->button(9)->setChecked(true);
    // Cancel drops the choice of id 9, so row 2 keeps Irms.
    form->EnlargeFunCancelBtnClick();
    EXPECT_EQ(code(2), 3);
    EXPECT_EQ(name(2), QStringLiteral("Irms"));
}

TEST_F(ListWindow, DcModeNamesInTheChooserAndTheList)
{
    form->UnlockOnLinePanels();
    // Mode item 0 is DC, so the chooser shows the dc names.
    form->ApplySetupRecord(MeterSetup(0)); // the meter measures DC
    EXPECT_EQ(form->EnlargeFunGroup->button(0)->text(), QStringLiteral("Vdc"));
    EXPECT_EQ(form->EnlargeFunGroup->button(3)->text(), QStringLiteral("Idc"));
    EXPECT_EQ(form->EnlargeFunGroup->buttons().size(), 28); // Time to I_Range offered while not mirrored
    form->Item1BoxClick();
    form->EnlargeFunGroup->button(3)->setChecked(true);
    form->EnlargeFunOkBtnClick();
    EXPECT_EQ(name(1), QStringLiteral("Idc"));

    tickScreenSync();
    form->FillEnlargeFunctions();
    // Mirrored on the meter's screen, the chooser offers 19 functions instead of 28.
    EXPECT_EQ(form->EnlargeFunGroup->buttons().size(), 19);
}

TEST_F(ListWindow, RefreshSplitsReadingsIntoNumberAndUnit)
{
    setCount(3);
    form->SetListCell(1, 2, QStringLiteral("1.2345 kW"));
    // Columns 2, 3 and 4 feed the Main, Max and Min labels. The text is trimmed and split at its
    // space: " 2.0000 kW " gives 2.0000 and kW, "Error V" gives Error.
    form->SetListCell(1, 3, QStringLiteral(" 2.0000 kW "));
    form->SetListCell(1, 4, QStringLiteral("Error V"));
    // Text without a space, such as +0.9981 or 1:2:5, is all number and leaves the unit empty.
    form->SetListCell(2, 2, QStringLiteral("+0.9981"));
    form->SetListCell(3, 2, QStringLiteral("1:2:5"));
    form->RefreshEnlarge();
    EXPECT_EQ(form->measure.Item1MainLab->text(), QStringLiteral("1.2345"));
    EXPECT_EQ(form->measure.Item1MainUnitLab->text(), QStringLiteral("kW"));
    EXPECT_EQ(form->measure.Item1MaxLab->text(), QStringLiteral("2.0000"));
    EXPECT_EQ(form->measure.Item1MinLab->text(), QStringLiteral("Error"));
    EXPECT_EQ(form->measure.Item2MainLab->text(), QStringLiteral("+0.9981"));
    EXPECT_EQ(form->measure.Item2MainUnitLab->text(), QString());
    EXPECT_EQ(form->measure.Item3MainLab->text(), QStringLiteral("1:2:5"));
    EXPECT_EQ(form->measure.Item3MainUnitLab->text(), QString());
}

TEST_F(ListWindow, ChooserFillsEachColumnBeforeTheNext)
{
    auto *layout = static_cast<QGridLayout *>(form->enlargeUi.EnlargeFunRadioGroup->layout());
    // Returns the grid row and column of the button for a code.
    auto place = [&](int code) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(form->EnlargeFunGroup->button(code)), &row, &column, &rowSpan,
                                &columnSpan);
        return std::pair{row, column};
    };
    // 28 functions: ten to a column.
    form->FillEnlargeFunctions();
    EXPECT_EQ(place(1), std::pair(1, 0));
    EXPECT_EQ(place(9), std::pair(9, 0));
    EXPECT_EQ(place(10), std::pair(0, 1));
    // Ten to a column: code 10 starts column 1, and code 27 is at row 27 - 20 = 7 of column 2.
    EXPECT_EQ(place(27), std::pair(7, 2));
    // 19 functions while the list is mirrored on the meter's screen: seven to a column.
    tickScreenSync();
    form->FillEnlargeFunctions();
    EXPECT_EQ(place(6), std::pair(6, 0));
    EXPECT_EQ(place(7), std::pair(0, 1));
    // Seven to a column: code 18 is at row 18 - 14 = 4 of column 2.
    EXPECT_EQ(place(18), std::pair(4, 2));
}

TEST_F(ListWindow, ABoxOpensItsChooserByMouseKeyboardAndAssistiveTechnologyOnlyWhileEnabled)
{
    QGroupBox *box = form->measure.Item2Box;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // A press action, a name equal to the title and tab focus let keyboard and screen-reader users
    // reach the box.
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(accessible->text(QAccessible::Name), box->title());
    EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);

    auto click = [box](QPoint at) {
        // Where the mouse goes down decides which widget gets the click, as on a real screen.
        QWidget *target = box->childAt(at) ? box->childAt(at) : box;
        const QPoint local = target->mapFrom(box, at);
        QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    };
    // A point 5, 5 inside the reading label, in box coordinates.
    const QPoint onReading = form->measure.Item2MainLab->mapTo(box, QPoint(5, 5));
    auto chooserOpen = [this] { return form->SetEnlargeItemPanel->isVisibleTo(form.get()); };
    auto closeChooser = [this] { form->enlargeUi.EnlargeFunCancelBtn->click(); };

    // Off-line every box is disabled: no way of pressing it opens the chooser.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Off-line, all three ways are tried and none may open the chooser.
    click(onReading);
    pressKey(box, Qt::Key_Space);
    EXPECT_FALSE(chooserOpen());

    form->UnlockOnLinePanels();
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(chooserOpen());
    // EnlargeItemSel records which box opened the chooser.
    EXPECT_EQ(form->EnlargeItemSel, 2);
    closeChooser();
    // Space, Return and keypad Enter each open it.
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        pressKey(box, key);
        EXPECT_TRUE(chooserOpen()) << key;
        closeChooser();
    }
    click(onReading);
    EXPECT_TRUE(chooserOpen());
    closeChooser();

    // During a run the enlarge panel is locked.
    form->cycle.Measuring = true;
    // Setting Measuring alone changes no widget; UpdateBusyControls applies it and locks the
    // panel.
    form->UpdateBusyControls();
    click(onReading);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(chooserOpen());
    form->cycle.Measuring = false;
}

TEST_F(ListWindow, AChooserForAFunctionItDoesNotOfferChecksNothing)
{
    form->UnlockOnLinePanels();
    // Row 2 gets Time, which the mirrored chooser does not offer.
    form->ListMeasGridComboChange(2, QStringLiteral("Time"));
    tickScreenSync();
    form->FillEnlargeFunctions(); // Time is not offered while mirrored
    form->Item1BoxClick();
    // Row 1 is Vrms, code 0, so that button is checked.
    ASSERT_TRUE(form->EnlargeFunGroup->button(0)->isChecked());
    form->EnlargeFunCancelBtnClick();

    form->Item2BoxClick();
    // No button exists for Time, so none may be left checked from row 1.
    EXPECT_EQ(form->EnlargeFunGroup->checkedButton(), nullptr);
    form->EnlargeFunOkBtnClick();
    // OK with nothing checked keeps code 19 rather than picking a function.
    EXPECT_EQ(code(2), 19);
    EXPECT_EQ(name(2), QStringLiteral("Time"));
}

TEST_F(ListWindow, AChooserWhoseScreenItemFailsClosesAndFreesThePages)
{
    form->UnlockOnLinePanels();
    tickScreenSync();
    form->FillEnlargeFunctions();
    form->Item3BoxClick();
    // While mirrored, a choice goes to the meter's screen; off-line that fails, yet the chooser
    // must still close and re-enable the page so the form is not left locked.
    form->EnlargeFunGroup->button(17)->setChecked(true); // THDV goes to the meter's screen: no link
    form->EnlargeFunOkBtnClick();
    EXPECT_EQ(platform.messages().back(), "Warning|''ZEM-4410'' Connection Off-Line !");
    EXPECT_FALSE(form->SetEnlargeItemPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
}

TEST_F(ListWindow, InsertMakesTheNewRowCurrentAndRefreshesTheBoxesFromIt)
{
    form->UnlockOnLinePanels();
    form->InitEnlargeBox(0);
    QTableWidget *grid = form->measure.ListMeasGrid;
    grid->setCurrentCell(1, 1); // Irms
    // A real key event on the grid: the new Vrms row becomes current at the same grid row, and the
    // boxes from item 2 on move down one.
    pressKey(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(form->measure.Item2Box->title(), QStringLiteral("Item2-Vrms"));
    EXPECT_EQ(form->measure.Item3Box->title(), QStringLiteral("Item3-Irms"));
    EXPECT_EQ(form->measure.Item4Box->title(), QStringLiteral("Item4-P"));
}

TEST_F(ListWindow, DeletingBelowFourItemsClearsTheBoxesOfTheRemovedItems)
{
    form->UnlockOnLinePanels();
    form->InitEnlargeBox(0);
    form->SetListCell(3, 2, QStringLiteral("1.0000 kW"));
    form->SetListCell(4, 2, QStringLiteral("2.0000 kVA"));
    form->RefreshEnlarge();
    // Readings in rows 3 and 4 have reached boxes 3 and 4.
    ASSERT_EQ(form->measure.Item3MainLab->text(), QStringLiteral("1.0000"));

    platform.inputs = {QStringLiteral("6")};
    // Deleting 6 of 8 leaves 2, so the removed items' boxes must drop their readings rather than
    // keep old ones.
    form->measure.DelItemBtn->click();
    ASSERT_EQ(form->list.ListItemCount, 2);
    for (auto [box, number, unit, title] :
         {std::tuple{form->measure.Item3Box, form->measure.Item3MainLab, form->measure.Item3MainUnitLab, "Item3"},
          std::tuple{form->measure.Item4Box, form->measure.Item4MainLab, form->measure.Item4MainUnitLab, "Item4"}}) {
        EXPECT_EQ(box->title(), QLatin1String(title));
        EXPECT_FALSE(box->isVisibleTo(form->measure.EnlargePanel));
        EXPECT_EQ(number->text(), QStringLiteral("------"));
        EXPECT_EQ(unit->text(), QStringLiteral("--"));
    }
}

TEST_F(ListWindow, ANameSetOnAFunctionCellRunsTheSameHandlerAsTheDropDown)
{
    form->UnlockOnLinePanels();
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(form->measure.ListMeasGrid);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    // Grid cell 2, 1 is list row 3's function cell as a screen reader sees it.
    QAccessibleInterface *cell = grid->tableInterface()->cellAt(2, 1);
    ASSERT_NE(cell, nullptr);

    form->SetListCell(3, 2, QStringLiteral("1.0000 W"));
    // A value set through accessibility runs the drop-down's handler, which clears the row's
    // reading too.
    cell->setText(QAccessible::Value, QStringLiteral("THDV"));
    EXPECT_EQ(code(3), 17);
    EXPECT_EQ(name(3), QStringLiteral("THDV"));
    EXPECT_EQ(form->ListCell(3, 2), QString());

    // Not a function: refused, the cell shows the item's function again.
    cell->setText(QAccessible::Value, QStringLiteral("Watts"));
    EXPECT_EQ(code(3), 17);
    EXPECT_EQ(name(3), QStringLiteral("THDV"));

    // The list does not change during a run, nor off-line.
    form->cycle.Measuring = true;
    cell->setText(QAccessible::Value, QStringLiteral("P"));
    form->cycle.Measuring = false;
    form->LockOffLinePanels();
    // Both writes, one during a run and one off-line, are refused; the checks below cover both.
    cell->setText(QAccessible::Value, QStringLiteral("P"));
    EXPECT_EQ(code(3), 17);
    EXPECT_EQ(name(3), QStringLiteral("THDV"));

    // Code that writes a cell runs no handler.
    form->SetListCell(4, 1, QStringLiteral("P"));
    EXPECT_EQ(code(4), 9);
}

TEST_F(ListWindow, ModeAndIntegratorRadiosShowTheMetersValues)
{
    form->UnlockOnLinePanels();
    // Function item 1 is Ampere, whose values are named q.
    form->ApplySetupRecord(MeterSetup(0, 1)); // DC, Ampere
    RadioGroup *mode = form->mainSet.MeasMode;
    EXPECT_EQ(mode->itemIndex(), 0);
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_TRUE(form->measure.IntegFuncAmpere->isChecked());
    EXPECT_EQ(form->measure.IntegDisplay->text(), QStringLiteral("q"));
    EXPECT_EQ(form->measure.IntegDisplay2->text(), QStringLiteral("q-"));

    // Whatever the radio comes to show, names follow the meter's mode.
    mode->setItemIndex(1);
    platform.inputs = {QStringLiteral("1")};
    form->measure.InsertItemBtn->click();
    EXPECT_EQ(name(9), QStringLiteral("Vdc"));
    form->FillEnlargeFunctions();
    EXPECT_EQ(form->EnlargeFunGroup->button(3)->text(), QStringLiteral("Idc"));
}

TEST_F(ListWindow, AScreenItemOutsideTheFunctionTableShowsNoReading)
{
    zem::SetupRecord record = MeterSetup(1);
    record.field[74] = 999; // row 2
    // 999 is no screen code at all; row 4's code is the warning code.
    record.field[76] = 28;  // row 4: the warning code, which is no list function
    form->ApplySetupRecord(record);
    // An unknown screen code gives the row no name.
    EXPECT_EQ(name(2), QString());
    form->BuildSlotTable();
    std::string reply;
    for (int slot = 1; slot < form->list.SlotCount; ++slot)
        reply += "+1.0000E+00,";
    // Slots 1 to SlotCount - 1 get readings and the warning code fills the last slot, SlotCount
    // fields in all.
    reply += "0100"; // the warning code comes last
    form->shownReply.Line = reply;
    form->cycle.Measuring = true;
    form->cycle.TrackingRestartPending = true;
    // Both flags are set only for this call and cleared again right after it.
    form->UpdateMeasDisplay();
    form->cycle.Measuring = false;
    EXPECT_EQ(form->ListCell(1, 2), QStringLiteral("+1.0000 V"));
    // Rows 2 and 4 have no list function, so all their reading columns stay empty rather than take
    // a field meant for another item.
    for (int row : {2, 4})
        for (int column = 2; column <= 4; ++column)
            EXPECT_EQ(form->ListCell(row, column), QString()) << row << " " << column;
    EXPECT_EQ(form->ListCell(3, 3), QStringLiteral("+1.0000 W"));
}

TEST_F(ListWindow, AModalBoxOpenedFromTheGridIsNotLeavingTheGrid)
{
    form->show();
    form->activateWindow();
    // A shown, active window is needed because the test checks where the keyboard focus goes.
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return QApplication::activeWindow() == form.get(); }, 2000));
    form->UnlockOnLinePanels();
    QTableWidget *grid = form->measure.ListMeasGrid;
    grid->setCurrentCell(0, 1);
    grid->setFocus();
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return QApplication::focusWidget() == grid; }, 2000));
    form->measure.Item1MainLab->setText(QStringLiteral("1.2345")); // a reading in the box of row 1

    // While the box is up the focus is in its own window, as with a real modal box.
    QLineEdit answer;
    // whileBoxIsUp runs while the prompt is up and moves the focus into another window, as a real
    // modal box would.
    platform.whileBoxIsUp = [&answer] {
        answer.show();
        answer.activateWindow();
        answer.setFocus();
        TestPlatform::waitUntil([&] { return QApplication::focusWidget() == &answer; }, 2000);
    };
    platform.inputs = {std::nullopt};
    // F2 on the grid brings up the item prompt, answered here with Cancel.
    pressKey(grid, Qt::Key_F2);
    platform.whileBoxIsUp = nullptr;
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Apply Item|Please key in Item"});
    // Losing the focus to the box must not count as leaving the grid: box 1's reading is kept.
    EXPECT_EQ(QApplication::focusWidget(), &answer); // the box really held the focus
    EXPECT_EQ(form->measure.Item1MainLab->text(), QStringLiteral("1.2345"));
}

} // namespace
