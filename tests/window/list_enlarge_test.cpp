// Editing the measured-item list and the enlarged view, off-line (nothing is sent to a meter).

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ListWindow : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TZEMForm>(platform); }
    QString name(int row) const { return form->ListCell(row, 1); }
    int code(int row) const { return form->list.ListItemFunc[static_cast<std::size_t>(row)]; }
    void setCount(int n)
    {
        // Grow or shrink through the buttons, as a user would.
        while (form->list.ListItemCount < n) {
            platform.inputs.push_back(QString::number(std::min(10, n - form->list.ListItemCount)));
            form->InsertItemBtnClick();
        }
        while (form->list.ListItemCount > n) {
            platform.inputs.push_back(QString::number(std::min(10, form->list.ListItemCount - n)));
            form->DelItemBtnClick();
        }
        platform.clearRecords();
    }

    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(ListWindow, StartsWithEightItems)
{
    const QStringList names{"Vrms", "Irms", "P", "VA", "VHz", "PF", "VAR", "IHz"};
    const int codes[] = {0, 3, 6, 9, 15, 11, 10, 16};
    ASSERT_EQ(form->list.ListItemCount, 8);
    EXPECT_EQ(form->list.ListItemFunc[0], 8);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(name(row), names[row - 1]);
        EXPECT_EQ(code(row), codes[row - 1]);
        EXPECT_EQ(form->ListCell(row, 0), QString::number(row));
    }
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 8);
    EXPECT_EQ(form->list.SentSlotFunc[0], 8);
}

TEST_F(ListWindow, AddingAndDeletingAreBoundedByOneAndFifty)
{
    setCount(45);
    platform.inputs.push_back(QStringLiteral("10"));
    form->InsertItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 50);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 50);
    EXPECT_EQ(name(50), QStringLiteral("Vrms"));
    EXPECT_EQ(form->ListCell(50, 0), QStringLiteral("50"));
    EXPECT_EQ(form->list.ListItemFunc[0], 50);

    platform.clearRecords();
    form->InsertItemBtnClick(); // full: no question is asked
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 "});

    setCount(3);
    platform.inputs.push_back(QStringLiteral("10"));
    form->DelItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 1);
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 1);
    EXPECT_EQ(code(2), 0);

    platform.clearRecords();
    form->DelItemBtnClick();
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 "});
}

TEST_F(ListWindow, AnAnswerOutsideOneToTenIsAskedAgain)
{
    platform.inputs = {QStringLiteral("11"), QStringLiteral("x"), QStringLiteral("2")};
    form->InsertItemBtnClick();
    EXPECT_EQ(form->list.ListItemCount, 10);
    const std::vector<std::string> expected{
        "Apply Item|Please key in Item",       "Warning|Wrong 1 <= key in item <=10 !",
        "Warning| 1 <= Item <= 50 ",          "Apply Item|Please key in Item",
        "Warning|Wrong 1 <= key in item <=10 !", "Warning| 1 <= Item <= 50 ",
        "Apply Item|Please key in Item",
    };
    EXPECT_EQ(platform.messages(), expected);

    platform.clearRecords();
    platform.inputs = {std::nullopt};
    form->DelItemBtnClick(); // Cancel
    platform.inputs = {QString()};
    form->DelItemBtnClick(); // empty answer
    EXPECT_EQ(form->list.ListItemCount, 10);
}

TEST_F(ListWindow, ChoosingAFunctionStoresItsCodeAndClearsTheRow)
{
    form->SetListCell(3, 2, QStringLiteral("1.0 W"));
    form->ListMeasGridComboChange(3, QStringLiteral("THDV"));
    EXPECT_EQ(code(3), 17);
    EXPECT_EQ(name(3), QStringLiteral("THDV"));
    EXPECT_EQ(form->ListCell(3, 2), QString());
    form->ListMeasGridComboChange(3, QStringLiteral("no such function"));
    EXPECT_EQ(code(3), 17);
}

TEST_F(ListWindow, GridInsertAndDeleteKeysShiftTheItems)
{
    setCount(3); // Vrms, Irms, P
    form->measure.ListMeasGrid->setCurrentCell(1, 1);
    EXPECT_TRUE(form->ListMeasGridKeyDown(Qt::Key_Insert));
    ASSERT_EQ(form->list.ListItemCount, 4);
    EXPECT_EQ(name(2), QStringLiteral("Vrms"));
    EXPECT_EQ(code(2), 0);
    EXPECT_EQ(code(3), 3);
    EXPECT_EQ(code(4), 6);
    EXPECT_EQ(form->ListCell(4, 0), QStringLiteral("4"));

    form->measure.ListMeasGrid->setCurrentCell(2, 1); // Irms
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
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| 1 <= Item <= 50 !"});
}

TEST_F(ListWindow, EnlargedBoxesFollowTheList)
{
    setCount(2);
    form->InitEnlargeBox(0);
    EXPECT_EQ(form->measure.Item1Box->title(), QStringLiteral("Item1-Vrms"));
    EXPECT_EQ(form->measure.Item2Box->title(), QStringLiteral("Item2-Irms"));
    EXPECT_EQ(form->measure.Item2MainUnitLab->text(), QStringLiteral("A"));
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
    form->FillEnlargeFunctions();
    form->Item3BoxClick();
    EXPECT_TRUE(form->SetEnlargeItemPanel->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
    form->EnlargeFunGroup->button(6)->setChecked(true); // P
    form->EnlargeFunOkBtnClick();
    EXPECT_EQ(code(3), 6);
    EXPECT_EQ(name(3), QStringLiteral("P"));
    EXPECT_EQ(form->measure.Item3Box->title(), QStringLiteral("Item3-P"));
    EXPECT_EQ(form->measure.Item3MainUnitLab->text(), QStringLiteral("W"));
    EXPECT_FALSE(form->SetEnlargeItemPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());

    form->Item2BoxClick();
    EXPECT_TRUE(form->EnlargeFunGroup->button(3)->isChecked()); // Irms is the item's function
    form->EnlargeFunGroup->button(9)->setChecked(true);
    form->EnlargeFunCancelBtnClick();
    EXPECT_EQ(code(2), 3);
    EXPECT_EQ(name(2), QStringLiteral("Irms"));
}

TEST_F(ListWindow, DcModeNamesInTheChooserAndTheList)
{
    form->SelectMeasModeItem(0); // DC
    form->FillEnlargeFunctions();
    EXPECT_EQ(form->EnlargeFunGroup->button(0)->text(), QStringLiteral("Vdc"));
    EXPECT_EQ(form->EnlargeFunGroup->button(3)->text(), QStringLiteral("Idc"));
    EXPECT_EQ(form->EnlargeFunGroup->buttons().size(), 28); // Time to I_Range offered while not mirrored
    form->Item1BoxClick();
    form->EnlargeFunGroup->button(3)->setChecked(true);
    form->EnlargeFunOkBtnClick();
    EXPECT_EQ(name(1), QStringLiteral("Idc"));

    form->measure.ListMeasItemScreenSync->setChecked(true);
    form->FillEnlargeFunctions();
    EXPECT_EQ(form->EnlargeFunGroup->buttons().size(), 19);
}

TEST_F(ListWindow, RefreshSplitsReadingsIntoNumberAndUnit)
{
    setCount(3);
    form->SetListCell(1, 2, QStringLiteral("1.2345 kW"));
    form->SetListCell(1, 3, QStringLiteral(" 2.0000 kW "));
    form->SetListCell(1, 4, QStringLiteral("Error V"));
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

} // namespace
