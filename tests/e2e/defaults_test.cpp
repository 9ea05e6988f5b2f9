// The "Default" button against zem-sim: a meter set up every other way ends up with every default,
// as its own replies say, and a second press finds nothing left to send but the list and the
// integrator reset.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "rig.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// What the meter itself says about a setting, asked on the window's own link.
std::string Ask(TZEMForm &form, const std::string &query)
{
    form.SendCommand(query);
    return form.ReadResponse();
}

Lines Tail(const Lines &all, std::size_t from)
{
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

TEST(DefaultsOnMeter, AMeterSetUpOtherwiseEndsWithEveryDefault)
{
    SimOptions options;
    options.extraArgs = {"--set", "cf=6",
                         "--set", "mode=DC",
                         "--set", "vrange=2",
                         "--set", "irange=4",
                         "--set", "sync=I",
                         "--set", "filter=1",
                         "--set", "zero=1",
                         "--set", "avg=16",
                         "--set", "thd=CSA",
                         "--set", "pt=2.5",
                         "--set", "ct=40",
                         "--set", "skip=1",
                         "--set", "vranges=0,2,5",
                         "--set", "iranges=1,5,11",
                         "--set", "integ-mode=standard",
                         "--set", "integ-func=ampere",
                         "--set", "integ-time=1:30:0"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(Link::LAN));
    TZEMForm &form = *rig.form;
    form.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);

    Press(form.sysConfig.ConfigDefaultBtn);
    ASSERT_TRUE(rig.platform.messages().empty());

    const struct {
        const char *query;
        const char *meterSays;
    } defaults[] = {
        {":CFACTOR?", "3"},
        {":MODE?", "AC"},
        {":VOLTAGE:CONFIG?", "ALL"},
        {":CURRENT:CONFIG?", "ALL"},
        {":RCONFIG?", "0"},
        {":VOLTAGE:AUTO?", "0"},
        {":VOLTAGE:RANGE?", "600.0E+0"},
        {":CURRENT:AUTO?", "0"},
        {":CURRENT:RANGE?", "20.000E+0"},
        {":SYNCHRONIZE?", "VOLT"},
        {":FILTER?", "0"},
        {":ZERO?", "0"},
        {":HARMONICS:THD?", "OFF"},
        {":MEASURE:AVERAGING:COUNT?", "2"},
        {":SCALING:PT:STATE?", "0"},
        {":SCALING:PT:RATIO?", "1.000"},
        {":SCALING:CT:STATE?", "0"},
        {":SCALING:CT:RATIO?", "1.000"},
        {":SYSTem:LCD?", "1"},
        {":DISPlAY:PAGE?", "MEAS"},
        {":MEASURE:MHOLD?", "0"},
        {":INTEGRATE:MODE?", "MANU"},
        {":INTEGRATE:FUNCTION?", "WATT"},
        {":INTEGRATE:TIMER?", "0,0,0"},
        {":INTEGRATE:STATE?", "RESET"},
        // The screen shows the default list; the meter was in DC, so its first two are the direct
        // values, under the same codes.
        {":DISPLAY:ITEM1?", "U"},
        {":DISPLAY:ITEM2?", "I"},
        {":DISPLAY:ITEM3?", "P"},
        {":DISPLAY:ITEM4?", "S"},
        {":DISPLAY:ITEM5?", "FU"},
        {":DISPLAY:ITEM6?", "LAMB"},
        {":DISPLAY:ITEM7?", "Q"},
        {":DISPLAY:ITEM8?", "FI"},
    };
    for (const auto &d : defaults)
        EXPECT_EQ(Ask(form, d.query), d.meterSays) << d.query;
    // The list was named under DC; the meter measures AC now and its rows say so.
    EXPECT_EQ(form.ListCell(1, 1), QStringLiteral("Vrms"));
    EXPECT_EQ(form.ListCell(2, 1), QStringLiteral("Irms"));
    EXPECT_EQ(form.mainSet.VoltRange->items().size(), 6);
    EXPECT_EQ(form.mainSet.VoltRange->items().at(form.mainSet.VoltRange->itemIndex()), QStringLiteral("600V"));
    EXPECT_EQ(form.mainSet.CurrentRange->items().at(form.mainSet.CurrentRange->itemIndex()), QStringLiteral("20A"));
    EXPECT_EQ(form.measure.IntegStateLab->text(), QStringLiteral("Reset"));

    // The meter now holds every default: pressed again, only the list and the reset go out.
    const std::size_t before = rig.received(Link::LAN).size();
    Press(form.sysConfig.ConfigDefaultBtn);
    Lines other;
    for (const std::string &line : Tail(rig.received(Link::LAN), before))
        if (line.rfind(":DISPLAY:ITEM", 0) != 0 && line.rfind(":NUMERIC:", 0) != 0)
            other.push_back(line);
    EXPECT_EQ(other, Lines{":INTEGRATE:RESET"});
    EXPECT_TRUE(rig.platform.messages().empty());
}

} // namespace
