// A user's session on the System Configuration page against zem-sim, on every link: settings the
// page and the meter could disagree on, then the link lost during a settling wait, with the skipping
// panel open, during a Load and during Default, each time reconnected. After every step every
// control, status label and range indicator equals what zem-sim reports of its own state.

#include "app/choice_groups.h"
#include "config/range_table.h"
#include "fixtures/accessible_actions.h"
#include "rig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using zem::RangeKind;
const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

void Toggle(QAbstractButton *button)
{
    DoAction(button, QAccessibleActionInterface::toggleAction());
}

// zem-sim's own account of its settings: "key=value" pairs.
std::map<std::string, std::string> MeterState(SimProcess &sim)
{
    std::map<std::string, std::string> state;
    std::istringstream words(sim.controlReply("state"));
    std::string word;
    words >> word; // "ok"
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos)
            state[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return state;
}

std::string Caption(const RadioGroup *group)
{
    const int item = group->itemIndex();
    return item < 0 ? std::string() : group->items().at(item).toStdString();
}

std::string Text(std::string_view text)
{
    return std::string(text);
}

// Every control of both setting sets, both status areas and the range indicators against the meter.
void ExpectPageEqualsMeter(TZEMForm &form, SimProcess &sim, bool withReportCopy = false)
{
    auto m = MeterState(sim);
    ASSERT_FALSE(m.empty());
    const int cf = m["cf"] == "6" ? 1 : 0;
    static const std::map<std::string, int> modes{{"DC", 0}, {"AC", 1}, {"ACDC", 2}};
    static const std::map<std::string, int> syncs{{"V", 0}, {"I", 1}, {"OFF", 2}};
    static const std::map<std::string, int> thds{{"IEC", 0}, {"CSA", 1}, {"OFF", 2}};
    static const std::map<std::string, int> pages{{"MEAS", 0},      {"ENLA", 1}, {"INTE", 2},   {"SYST_INFO", 3},
                                                  {"SYST_CONF", 4}, {"SETU", 5}, {"SETUP_1", 6}};
    // The Test Report page's copies follow the page when it is entered, and the set-up read at
    // connection.
    std::vector<SettingControls *> sets{&form.mainSet};
    if (withReportCopy)
        sets.push_back(&form.reportSet);
    for (SettingControls *set : sets) {
        SCOPED_TRACE(set == &form.mainSet ? "System Configuration page" : "Test Report copy");
        EXPECT_EQ(set->MeasMode->itemIndex(), modes.at(m["mode"]));
        EXPECT_EQ(set->CFSetup->itemIndex(), cf);
        EXPECT_EQ(set->SyncSourceSetup->itemIndex(), syncs.at(m["sync"]));
        EXPECT_EQ(set->FilterSetup->itemIndex(), m["filter"] == "1" ? 0 : 1);
        EXPECT_EQ(set->AutoZeroSetup->itemIndex(), m["zero"] == "1" ? 0 : 1);
        EXPECT_EQ(set->MaxHold->itemIndex(), m["mhold"] == "1" ? 0 : 1);
        EXPECT_EQ(Caption(set->AVGSetup), m["avg"]);
        EXPECT_EQ(set->THDSetup->itemIndex(), thds.at(m["thd"]));
        EXPECT_EQ(set->PTCheck->isChecked(), m["pt"] != "off");
        EXPECT_EQ(set->CTCheck->isChecked(), m["ct"] != "off");
        EXPECT_EQ(set->ShowLCDScreen->itemIndex(), m["lcd"] == "1" ? 0 : 1);
        EXPECT_EQ(set->DisplayPage->currentIndex(), pages.at(m["page"]));
        EXPECT_EQ(set->VAConfigCheckBox->isChecked(), m["skip"] == "1");
        for (const auto &[kind, key] :
             {std::pair{RangeKind::Volt, "vrange"}, std::pair{RangeKind::Current, "irange"}}) {
            SCOPED_TRACE(key);
            const bool automatic = m[key] == "auto";
            EXPECT_EQ((kind == RangeKind::Volt ? set->VoltAutoCheckBox : set->CurrentAutoCheckBox)->isChecked(),
                      automatic);
            if (automatic)
                continue;
            const int index = std::stoi(m[key]);
            EXPECT_EQ(Caption(kind == RangeKind::Volt ? set->VoltRange : set->CurrentRange),
                      Text(zem::RangeEntry(kind, cf, index)->item));
        }
    }
    for (const StatusLabels &status : form.statusSets) {
        EXPECT_EQ(status.CFStatusLab->text().toStdString(), cf == 1 ? "CF6" : "CF3");
        EXPECT_EQ(status.AvgStatusLab->text().toStdString(), "AVG-" + m["avg"]);
        EXPECT_EQ(status.MeasModeStatusLab->text().toStdString(), m["mode"] == "ACDC" ? "AC+DC" : m["mode"]);
        for (const auto &[kind, key] :
             {std::pair{RangeKind::Volt, "vrange"}, std::pair{RangeKind::Current, "irange"}}) {
            if (m[key] == "auto")
                continue;
            const int index = std::stoi(m[key]);
            EXPECT_EQ((kind == RangeKind::Volt ? status.VoltRangeLab : status.CurrentRangeLab)->text().toStdString(),
                      Text(zem::RangeEntry(kind, cf, index)->number))
                << key;
            EXPECT_EQ(
                (kind == RangeKind::Volt ? status.VoltRangeUnitLab : status.CurrentRangeUnitLab)->text().toStdString(),
                kind == RangeKind::Volt ? "V" : Text(zem::CurrentRangeUnit(cf, index)))
                << key;
        }
    }
}

class ReconnectJourney : public ::testing::TestWithParam<Link> {
protected:
    // A meter left dark, averaging 1 with harmonics off, on fixed ranges of CF3.
    ReconnectJourney()
        : rig([] {
              SimOptions options;
              options.extraArgs = {"--set", "lcd=0",    "--set", "avg=1",    "--set", "thd=OFF",
                                   "--set", "vrange=3", "--set", "irange=6", "--set", "page=INTE"};
              return options;
          }())
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        ASSERT_TRUE(rig.connect(GetParam())) << Messages();
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    }

    TZEMForm &form() { return *rig.form; }
    std::string Messages() const
    {
        std::string all;
        for (const std::string &m : rig.platform.messages())
            all += m + "; ";
        return all;
    }

    // The link back after a loss: the meter's faults cleared and its device plugged in again.
    void Reconnect()
    {
        // A user takes a moment to reach the menu: what the lost link still had to say is heard
        // while off-line.
        rig.waitUntil([] { return false; }, 200);
        ASSERT_TRUE(rig.sim->control("clear"));
        ASSERT_TRUE(rig.sim->control("replug"));
        rig.platform.clearRecords();
        ASSERT_TRUE(rig.connect(GetParam())) << Messages();
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    }

    // The window is fully usable: no overlay, the page free, the idle tick at 2 s, the Test Report
    // menu entry and "Main Test Monitor" working.
    void ExpectUsable()
    {
        EXPECT_TRUE(form().LoadParaPanel->isHidden());
        EXPECT_TRUE(form().VASkippingEditPanel->isHidden());
        EXPECT_TRUE(form().ui.ZEMPage->isEnabled());
        EXPECT_TRUE(form().sysConfig.SysConfigPanel->isEnabled());
        EXPECT_FALSE(form().RangeSettlePending);
        EXPECT_EQ(form().WarnRangeTimer->interval(), 2000);
        form().ui.TestReportAction->trigger();
        EXPECT_EQ(form().ui.ZEMPage->currentIndex(), TZEMForm::PageTestReport);
        form().TestReportToMainTestBtnClick();
        EXPECT_EQ(form().ui.ZEMPage->currentIndex(), TZEMForm::PageMeasure);
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    }

    void ExpectOffLine()
    {
        EXPECT_FALSE(form().link.Connected);
        EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{kOffLine});
        EXPECT_TRUE(form().LoadParaPanel->isHidden());
        EXPECT_TRUE(form().VASkippingEditPanel->isHidden());
        EXPECT_TRUE(form().ui.ZEMPage->isEnabled());
        EXPECT_FALSE(form().sysConfig.SysConfigPanel->isEnabled());
    }

    Rig rig;
};

TEST_P(ReconnectJourney, AfterEveryLostLinkThePageIsUsableAndEqualsTheMeter)
{
    TZEMForm &f = form();
    SettingControls &s = f.mainSet;
    {
        SCOPED_TRACE("connected");
        ExpectPageEqualsMeter(f, *rig.sim, true);
    }

    // Settings the page and the meter used to part on.
    Toggle(s.ShowLCDScreen->button(0));
    Toggle(s.THDSetup->button(0));
    Toggle(s.CFSetup->button(1));
    ASSERT_TRUE(rig.platform.messages().empty()) << Messages();
    {
        auto m = MeterState(*rig.sim);
        EXPECT_EQ(m["lcd"], "1");
        EXPECT_EQ(m["avg"], "2");
        EXPECT_EQ(m["cf"], "6");
        SCOPED_TRACE("after the settings");
        ExpectPageEqualsMeter(f, *rig.sim);
    }

    // Lost during a settling wait: the tick's warning query finds the link gone.
    Toggle(s.VoltAutoCheckBox);
    ASSERT_TRUE(f.RangeSettlePending);
    ASSERT_TRUE(rig.sim->control("close-on=:RECALL:WARN?"));
    ASSERT_TRUE(rig.waitUntil([&] { return !f.link.Connected; }, 10000))
        << ::testing::PrintToString(rig.received(GetParam())) << f.RangeSettlePending << f.WarnRangeTimer->isActive();
    rig.waitUntil([] { return false; }, 300); // ticks that would have run on
    {
        SCOPED_TRACE("lost in a settling wait");
        ExpectOffLine();
        Reconnect();
        ExpectPageEqualsMeter(f, *rig.sim, true);
        ExpectUsable();
    }

    // Lost with the skipping panel open: its Ok finds the link gone.
    Press(f.sysConfig.SkipEditBtn);
    ASSERT_FALSE(f.VASkippingEditPanel->isHidden());
    Toggle(f.skipUi.VoltRangeConfig->button(1));
    ASSERT_TRUE(rig.sim->control("close-on=:VOLTAGE:CONFIG"));
    Press(f.skipUi.SkippConfigOkBtn);
    {
        SCOPED_TRACE("lost with the skipping panel open");
        ExpectOffLine();
        Reconnect();
        ExpectPageEqualsMeter(f, *rig.sim, true);
        ExpectUsable();
    }

    // Lost during a Load: the list set-up it sends first finds the link gone.
    const QString folder = QString::fromStdString(f.folders.SystemConfigFolder);
    rig.platform.fileNames.push_back(folder + QStringLiteral("/Journey"));
    Press(f.sysConfig.SysConfigSaveBtn);
    ASSERT_TRUE(f.link.Connected) << Messages();
    rig.platform.fileNames.push_back(folder + QStringLiteral("/Journey_SysConfig.txt"));
    ASSERT_TRUE(rig.sim->control("close-on=:NUMERIC:HEADER?"));
    Press(f.sysConfig.SysConfigLoadBtn);
    {
        SCOPED_TRACE("lost during a Load");
        ExpectOffLine();
        Reconnect();
        ExpectPageEqualsMeter(f, *rig.sim, true);
        ExpectUsable();
    }

    // Lost during Default: its first step, the crest factor, finds the link gone.
    ASSERT_TRUE(rig.sim->control("close-on=:CFACTOR"));
    Press(f.sysConfig.ConfigDefaultBtn);
    {
        SCOPED_TRACE("lost during Default");
        ExpectOffLine();
        // Meanwhile the meter's range skipping was switched on at its panel, and its firmware takes
        // no lists of ranges.
        ASSERT_TRUE(rig.sim->control("set refuse-lists=1"));
        ASSERT_TRUE(rig.sim->control("set skip=1"));
        Reconnect();
        ExpectPageEqualsMeter(f, *rig.sim, true);
        ExpectUsable();
    }

    // A meter that refuses a range list: the page does not take it as done.
    Press(f.sysConfig.SkipEditBtn);
    Toggle(f.skipUi.VoltRangeConfig->button(1));
    Press(f.skipUi.SkippConfigOkBtn);
    {
        SCOPED_TRACE("a refused range list");
        ExpectOffLine();
        EXPECT_EQ(MeterState(*rig.sim)["vranges"], "ALL");
        Reconnect();
        ExpectPageEqualsMeter(f, *rig.sim, true);
        ExpectUsable();
        EXPECT_EQ(f.mainSet.VoltRange->count(), 6);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLink, ReconnectJourney, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
