// The set-and-verify loops against a meter whose first replies are wrong: a right reply on the last
// allowed repeat keeps the link, wrong replies on every repeat lose it. The same holds for every
// setting exchange of the configuration page.

#include "app/choice_groups.h"
#include "rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";
// Over LAN a read waits for the reply itself; the fixed pauses only pace the meter.
constexpr double kShortPauses = 0.05;

struct Exchange {
    const char *name;
    const char *query;
    // The fault that spoils the reply; "#N" is appended: the first try and three repeats make four.
    const char *fault;
    std::function<void(TZEMForm &)> run;
};

const Exchange kExchanges[] = {
    {"SetupRecord", ":RECALL:FRAM?", "length=1@:RECALL:FRAM?", [](TZEMForm &f) { (void)f.ReadInstrumentSetup(); }},
    {"SetupRecordShort", ":RECALL:FRAM?", "length=-1@:RECALL:FRAM?", [](TZEMForm &f) { (void)f.ReadInstrumentSetup(); }},
    // Settings: the meter answers with another value than the one just set.
    {"MeasureMode", ":MODE?", "answer=AC@:MODE?",
     [](TZEMForm &f) {
         f.mainSet.MeasMode->setItemIndex(2);
         f.SetMeasureMode();
     }},
    {"DisplayPage", ":DISPlAY:PAGE?", "answer=SETU@:DISPLAY:PAGE?",
     [](TZEMForm &f) {
         {
             const QSignalBlocker quiet(f.mainSet.DisplayPage);
             f.mainSet.DisplayPage->setCurrentIndex(5);
         }
         f.SetDisplayPage();
     }},
    {"PtRatio", ":SCALING:PT:RATIO?", "answer=2.490@:SCALING:PT:RATIO?",
     [](TZEMForm &f) {
         {
             const QSignalBlocker quiet(f.mainSet.PTEdit);
             f.mainSet.PTEdit->setText(QStringLiteral("2.5"));
         }
         f.SetScalingRatio("PT");
     }},
    // The CF6 spelling of 10 A does not confirm the CF3 range.
    {"CurrentRange", ":CURRENT:RANGE?", "answer=10.0000E+0@:CURRENT:RANGE?",
     [](TZEMForm &f) { f.SetRange(zem::RangeKind::Current, 10); }},
    {"RangeSkipping", ":RCONFIG?", "answer=0@:RCONFIG?",
     [](TZEMForm &f) {
         const QSignalBlocker quiet(f.mainSet.VAConfigCheckBox);
         f.mainSet.VAConfigCheckBox->setChecked(true);
         f.SetRangeSkipping();
     }},
    {"SlotCount", ":NUMERIC:NUMBER?", "length=1@:NUMERIC:NUMBER?", [](TZEMForm &f) { f.SendSlotCount(); }},
    {"HeaderCheck", ":NUMERIC:HEADER?", "fields=-1@:NUMERIC:HEADER?", [](TZEMForm &f) { f.CheckSlotHeaders(); }},
    {"CalibrationRecord", ":CAL:RECORD?", "fields=-1@:CAL:RECORD?", [](TZEMForm &f) { f.ReadCalibrationRecord(); }},
    {"WarningQuery", ":RECALL:WARN?", "length=-1@:RECALL:WARN?", [](TZEMForm &f) { f.QueryWarning(); }},
    {"ScreenItem", ":DISPLAY:ITEM3?", "length=1@:DISPLAY:ITEM3?", [](TZEMForm &f) { f.SendScreenItem(3, 6); }},
    {"ErrorStatus", ":STATUS:ERROR?", "status=-221 Settings conflict", [](TZEMForm &f) { f.CheckErrorStatus(); }},
};

struct RetryCase {
    const Exchange *exchange;
    int wrongReplies;
};

class LastRepeat : public ::testing::TestWithParam<RetryCase> {};

TEST_P(LastRepeat, DecidesFromTheLastReply)
{
    const Exchange &x = *GetParam().exchange;
    const int wrong = GetParam().wrongReplies;
    Rig rig;
    rig.platform.sleepScale = kShortPauses;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    form.link.LinkType = 3;
    ASSERT_TRUE(form.ConnectLan("127.0.0.1"));
    // The meter's numeric list is the window's, so that only the fault can make a reply wrong.
    form.BuildSlotTable();
    form.SendSlotCount();
    form.link.FastSend = true;
    for (int slot = 1; slot <= form.list.SlotCount; ++slot)
        form.SendSlotItem(slot);
    form.link.FastSend = false;
    ASSERT_EQ(form.link.RetryCount, 0);
    const std::size_t before = rig.received(Link::LAN).size();

    ASSERT_TRUE(rig.sim->control(std::string(x.fault) + "#" + std::to_string(wrong)));
    x.run(form);
    // Callers take a retry count of 3 or more as a lost link.
    EXPECT_EQ(form.link.RetryCount >= 3, wrong > 3) << form.link.RetryCount;
    const auto lines = rig.received(Link::LAN);
    EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), x.query), 4);
    EXPECT_TRUE(rig.platform.messages().empty());
}

std::vector<RetryCase> Cases()
{
    std::vector<RetryCase> cases;
    for (const Exchange &x : kExchanges)
        for (int wrong : {3, 4})
            cases.push_back({&x, wrong});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Exchanges, LastRepeat, ::testing::ValuesIn(Cases()), [](const auto &info) {
    return std::string(info.param.exchange->name) + (info.param.wrongReplies > 3 ? "AllWrong" : "RightOnTheLastRepeat");
});

TEST(LastRepeatAtConnection, ACalibrationRecordRightOnlyAtTheLastRepeatConnects)
{
    for (const auto &[wrong, connected] : {std::pair{3, true}, std::pair{4, false}}) {
        SimOptions options;
        options.faults = {"fields=-1@:CAL:RECORD?#" + std::to_string(wrong)};
        Rig rig(options);
        rig.platform.sleepScale = kShortPauses;
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        EXPECT_EQ(rig.connect(Link::LAN), connected) << wrong;
        if (connected)
            EXPECT_TRUE(rig.platform.messages().empty());
        else
            EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{kOffLine});
        const auto lines = rig.received(Link::LAN);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ":CAL:RECORD?"), 4) << wrong;
    }
}

} // namespace
