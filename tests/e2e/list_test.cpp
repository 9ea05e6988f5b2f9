// The measured-item list against zem-sim: the numeric list sent before a measurement, the header
// check and the mirror on the meter's screen.

#include "rig.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Returns the lines the meter received over LAN from index from onward. A from past the end of the
// log gives an empty list instead of reading out of range.
std::vector<std::string> Since(const Rig &rig, std::size_t from)
{
    const auto all = rig.received(Link::LAN);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// Each test starts zem-sim and connects over LAN. The platform's records are then cleared, so
// later checks of messages and questions see only what the test itself caused.
class ListOnMeter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        ASSERT_TRUE(rig.connect(Link::LAN));
        rig.platform.clearRecords();
    }
    Rig rig;
};

TEST_F(ListOnMeter, StartSendsOnlyTheChangedSlotsAndChecksTheHeaders)
{
    TZEMForm &form = *rig.form;
    // Vrms, Irms, P: codes 0, 3, 6 plus the fixed ones give 18 slots.
    rig.platform.inputs = {QStringLiteral("5")};
    form.DelItemBtnClick();
    form.ListMeasGridComboChange(1, QStringLiteral("Vrms"));
    form.ListMeasGridComboChange(2, QStringLiteral("Irms"));
    form.ListMeasGridComboChange(3, QStringLiteral("P"));
    // Snapshot of what the meter was last sent, taken before Start. Only slots that differ from it
    // should get an ITEM command.
    const auto sentBefore = form.list.SentSlotFunc;
    const std::size_t from = rig.received(Link::LAN).size();
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    form.measure.MeasItemStopBtn->click();

    ASSERT_EQ(form.list.SlotCount, 18);
    std::vector<std::string> expected{":NUMERIC:NUMBER 18", ":NUMERIC:NUMBER?"};
    static const char *const kCodes[] = {"",     "U",    "I",    "P",   "LAMB", "FU",  "FI",  "UTHD", "ITHD", "TIME",
                                         "WH",   "WHP",  "WHM",  "AH",  "AHP",  "AHM", "URAN", "IRAN", "WARN"};
    // kCodes is indexed by slot number, so index 0 is unused; for example, slot 1 expects "U". A
    // slot is expected only if its function changed since the snapshot.
    for (int slot = 1; slot <= 18; ++slot)
        if (sentBefore[static_cast<std::size_t>(slot)] != form.list.SlotFunc[static_cast<std::size_t>(slot)])
            expected.push_back(":NUMERIC:ITEM" + std::to_string(slot) + " " + kCodes[slot]);
    expected.push_back(":NUMERIC:HEADER?");
    auto sent = Since(rig, from);
    ASSERT_GE(sent.size(), expected.size());
    // Polling traffic after the start sequence is cut off, so only the opening exchange is
    // compared.
    sent.resize(expected.size());
    EXPECT_EQ(sent, expected);
    // Start brings the sent copy in line with the list. Starting again unchanged would send no
    // ITEM lines.
    EXPECT_EQ(form.list.SentSlotFunc, form.list.SlotFunc);
    // The question before the run carries the warning icon.
    EXPECT_EQ(rig.platform.questionIcons(), std::vector<Platform::BoxIcon>{Platform::BoxIcon::Warning});
}

TEST_F(ListOnMeter, AShortHeaderReplyIsAskedAgain)
{
    TZEMForm &form = *rig.form;
    ASSERT_TRUE(rig.sim->control("fields=-1@:NUMERIC:HEADER?#2"));
    const std::size_t from = rig.received(Link::LAN).size();
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    const auto sent = Since(rig, from);
    // Three header queries while the link stays up: the short reply was asked for again until a
    // full one came back.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ":NUMERIC:HEADER?"), 3);
    EXPECT_TRUE(form.link.Connected);
    form.measure.MeasItemStopBtn->click();

    // Always short: three more tries, then the meter counts as lost.
    ASSERT_TRUE(rig.sim->control("fields=-1@:NUMERIC:HEADER?"));
    form.ListMeasGridComboChange(2, QStringLiteral("V+pk")); // a changed list, so the header is checked
    const std::size_t again = rig.received(Link::LAN).size();
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    const auto retried = Since(rig, again);
    // Four queries: the first and three retries. Then the link is dropped with the off-line
    // warning.
    EXPECT_EQ(std::count(retried.begin(), retried.end(), ":NUMERIC:HEADER?"), 4);
    EXPECT_FALSE(form.link.Connected);
    EXPECT_EQ(rig.platform.messages().back(), "Warning|''ZEM-4410'' Connection Off-Line !");
}

TEST_F(ListOnMeter, ScreenMirrorSendsAChangedItemOnceAndNeverTimeOrEnergy)
{
    TZEMForm &form = *rig.form;
    form.measure.ListMeasItemScreenSync->click();
    const std::size_t from = rig.received(Link::LAN).size();

    // The combo choice is stored as the function code at once, before anything is mirrored.
    form.ListMeasGridComboChange(3, QStringLiteral("THDV"));
    EXPECT_EQ(form.list.ListItemFunc[3], 17);
    // Leaving the grid from another row mirrors the changed row 3. It is sent and read back as
    // ITEM3.
    form.measure.ListMeasGrid->setCurrentCell(2, 1);
    form.ListMeasGridExit();
    form.ListMeasGridExit(); // nothing changed since
    EXPECT_EQ(Since(rig, from), (std::vector<std::string>{":DISPLAY:ITEM3 UTHD", ":DISPLAY:ITEM3?"}));

    const std::size_t later = rig.received(Link::LAN).size();
    // Time and energy items changed and left the same way reach neither the meter's screen nor the
    // message box.
    form.ListMeasGridComboChange(2, QStringLiteral("Time"));
    form.measure.ListMeasGrid->setCurrentCell(1, 1);
    form.ListMeasGridExit();
    form.ListMeasGridComboChange(4, QStringLiteral("WP"));
    form.measure.ListMeasGrid->setCurrentCell(3, 1);
    form.ListMeasGridExit();
    EXPECT_TRUE(Since(rig, later).empty());
    EXPECT_TRUE(rig.platform.messages().empty());
}

TEST_F(ListOnMeter, TickingTheScreenBoxThroughAssistiveTechnologyMirrorsTheList)
{
    TZEMForm &form = *rig.form;
    form.ListMeasGridComboChange(3, QStringLiteral("THDV"));
    form.ListMeasGridComboChange(4, QStringLiteral("WP")); // never on the meter's screen
    const std::size_t from = rig.received(Link::LAN).size();
    // The box is toggled through its accessibility interface rather than clicked, as a screen
    // reader would. Ticking mirrors the whole list at once, but only screen-capable items go out,
    // so row 4 (WP) is left out.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form.measure.ListMeasItemScreenSync);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(form.measure.ListMeasItemScreenSync->isChecked());
    EXPECT_EQ(Since(rig, from), (std::vector<std::string>{":DISPLAY:ITEM3 UTHD", ":DISPLAY:ITEM3?"}));
    // ScreenItemFunc keeps the function now on the meter's screen for row 3.
    EXPECT_EQ(form.list.ScreenItemFunc[3], 17);

    // Unticking sends nothing.
    const std::size_t later = rig.received(Link::LAN).size();
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(form.measure.ListMeasItemScreenSync->isChecked());
    EXPECT_TRUE(Since(rig, later).empty());
    EXPECT_TRUE(rig.platform.messages().empty());
}

// A link lost mid-run must not leave the form measuring. The next connection has to bring back the
// controls the run disabled.
TEST_F(ListOnMeter, ANewConnectionAfterALinkLostMidRunStartsIdle)
{
    TZEMForm &form = *rig.form;
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(form.cycle.Measuring);
    ASSERT_TRUE(rig.waitUntil([&] { return form.cycle.NumericReplies >= 1; }, 15000));
    // These stay disabled for as long as the run polls.
    EXPECT_FALSE(form.measure.ListMeasItemScreenSync->isEnabled());
    EXPECT_FALSE(form.measure.IntegFunc->isEnabled());
    EXPECT_FALSE(form.ui.TestReportAction->isEnabled());

    form.ReportOffLine(); // what a failed exchange of the run does
    ASSERT_FALSE(form.link.Connected);
    // Reconnecting clears Measuring and re-enables Start and the controls checked above.
    ASSERT_TRUE(rig.connect(Link::LAN));
    EXPECT_FALSE(form.cycle.Measuring);
    EXPECT_TRUE(form.measure.ListMeasItemScreenSync->isEnabled());
    EXPECT_TRUE(form.measure.IntegFunc->isEnabled());
    EXPECT_TRUE(form.ui.TestReportAction->isEnabled());
    EXPECT_TRUE(form.measure.MeasItemStartBtn->isEnabled());
}

} // namespace
