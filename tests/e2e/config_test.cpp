// The configuration page against zem-sim: after connecting, the page and both status areas mirror
// the simulated meter on every link; each control changes the meter; the range indicators and the
// over-range marks follow the simulated signal, also with ranges skipped.

#include "app/choice_groups.h"
#include "rig.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A user's click through the accessibility interface, as a screen reader gives it.
void Press(QAbstractButton *button, const QString &action = QAccessibleActionInterface::toggleAction())
{
    // The accessible interface must exist. ASSERT_NE in this helper returns only from Press, so
    // the calling test carries on. Push buttons are given pressAction explicitly, as the skip
    // dialog's OK button is.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    face->actionInterface()->doAction(action);
}

// What the meter itself says about a setting, asked on the window's own link.
std::string Ask(TZEMForm &form, const std::string &query)
{
    // The query goes over the same link the window uses, so it also shows up in rig.received. That
    // is why each test takes its "before" snapshot before the press and compares the tail ahead of
    // any Ask.
    form.SendCommand(query);
    return form.ReadResponse();
}

std::vector<std::string> Tail(const std::vector<std::string> &all, std::size_t from)
{
    // from is clamped to the size, so a snapshot past the end gives an empty tail instead of an
    // invalid iterator.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// An unset "warning" property converts to false, so a label never flagged counts as not warned.
bool Warned(QWidget *w) { return w->property("warning").toBool(); }

class ConfigMirror : public ::testing::TestWithParam<Link> {};

TEST_P(ConfigMirror, ThePageAndBothStatusAreasShowTheMetersSetup)
{
    SimOptions options;
    // The expectations below follow from these pairs. cf=6 gives index 1 and "CF6", avg=16 gives
    // index 4 and "AVG-16", and pt=2.5 gives "2.500" and 2500.
    options.extraArgs = {"--set", "cf=6",       "--set", "mode=DC",      "--set", "vrange=2",  "--set",
                         "sync=I",              "--set", "filter=1",     "--set", "zero=1",    "--set",
                         "mhold=1",             "--set", "avg=16",       "--set", "thd=CSA",   "--set",
                         "pt=2.5",              "--set", "skip=1",       "--set", "vranges=0,2,5", "--set",
                         "integ-mode=standard", "--set", "integ-time=1:30:0"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(GetParam()));
    TZEMForm &form = *rig.form;

    // The same checks run on both copies of the controls. SCOPED_TRACE names the copy in a
    // failure.
    for (SettingControls *set : {&form.mainSet, &form.reportSet}) {
        SCOPED_TRACE(set == &form.mainSet ? "page" : "report copy");
        EXPECT_EQ(set->CFSetup->itemIndex(), 1);
        EXPECT_EQ(set->MeasMode->itemIndex(), 0);
        // Skipping on: the voltage list holds the enabled CF6 ranges only; range 2 is the second.
        EXPECT_EQ(set->VoltRange->items(), (QStringList{"7.5V", "30V", "300V"}));
        EXPECT_EQ(set->VoltRange->itemIndex(), 1);
        EXPECT_FALSE(set->VoltAutoCheckBox->isChecked());
        EXPECT_TRUE(set->CurrentAutoCheckBox->isChecked());
        EXPECT_FALSE(set->CurrentRange->isEnabledTo(set->Panel));
        EXPECT_EQ(set->SyncSourceSetup->itemIndex(), 1);
        EXPECT_EQ(set->FilterSetup->itemIndex(), 0);
        EXPECT_EQ(set->AutoZeroSetup->itemIndex(), 0);
        // The handshake itself switches maximum hold off before it reads the set-up.
        EXPECT_EQ(set->MaxHold->itemIndex(), 1);
        EXPECT_EQ(set->AVGSetup->itemIndex(), 4);
        EXPECT_EQ(set->THDSetup->itemIndex(), 1);
        EXPECT_TRUE(set->PTCheck->isChecked());
        EXPECT_EQ(set->PTEdit->text(), "2.500");
        EXPECT_FALSE(set->CTCheck->isChecked());
        EXPECT_TRUE(set->VAConfigCheckBox->isChecked());
    }
    for (const StatusLabels &labels : form.statusSets) {
        EXPECT_EQ(labels.MeasModeStatusLab->text(), "DC");
        EXPECT_EQ(labels.CFStatusLab->text(), "CF6");
        EXPECT_EQ(labels.AvgStatusLab->text(), "AVG-16");
        EXPECT_EQ(labels.VoltRangeLab->text(), "30");
        EXPECT_EQ(labels.VoltRangeUnitLab->text(), "V");
        EXPECT_FALSE(labels.VoltRangeAutoLab->isVisibleTo(labels.VoltRangeGroupBox));
        EXPECT_TRUE(labels.CurrentRangeAutoLab->isVisibleTo(labels.CurrentRangeGroupBox));
        EXPECT_EQ(labels.VoltRangeGroupBox->title(), "V-Range-Config");
        EXPECT_EQ(labels.CurrentRangeGroupBox->title(), "I-Range-Config");
    }
    const SettingCache &known = form.settings;
    EXPECT_EQ(known.KnownCrestFactor, 1);
    EXPECT_EQ(known.KnownVoltRange, 2);
    EXPECT_EQ(known.KnownCurrentAuto, 1);
    EXPECT_EQ(known.KnownPtRatio, 2500);
    EXPECT_EQ(known.KnownAverage, 4);
    // The enabled voltage ranges 0, 2 and 5 from vranges show up as 1 at positions 1, 3 and 6.
    EXPECT_EQ(form.ranges.KnownVoltRangeOn, (std::array<int, 7>{0, 1, 0, 1, 0, 0, 1}));
    EXPECT_TRUE(form.measure.IntegModeStandard->isChecked());
    EXPECT_TRUE(form.measure.IntegSetTimeBox->isEnabled());
    EXPECT_EQ(form.measure.IntegSetTimeHHEdit->text(), "1");
    EXPECT_EQ(form.measure.IntegSetTimeMMEdit->text(), "30");
    // integ-time=1:30:0 gives 1 × 3600 + 30 × 60 = 5400 seconds.
    EXPECT_EQ(form.IntegSetSeconds, 5400);
    EXPECT_TRUE(rig.platform.messages().empty());
}

// The name generator gives each instance its link's name, so a failure says which link broke.
INSTANTIATE_TEST_SUITE_P(EveryLink, ConfigMirror, ::testing::Values(Link::RS232, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

class ConfigOnMeter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so no case runs on an unconnected
        // window.
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        ASSERT_TRUE(rig.connect(Link::LAN));
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    }
    TZEMForm &form() { return *rig.form; }
    Rig rig;
};

TEST_F(ConfigOnMeter, EachControlChangesTheMeter)
{
    struct Case {
        RadioGroup *SettingControls::*group;
        int item;
        std::string sent;
        std::string query;
        std::string meterSays;
    };
    // Each case holds the control group as a member pointer, the button to press, the set command
    // and query expected on the wire, and the meter's reply afterwards.
    const Case cases[] = {
        {&SettingControls::MeasMode, 2, ":MODE ACDC", ":MODE?", "ACDC"},
        {&SettingControls::SyncSourceSetup, 2, ":SYNCHRONIZE OFF", ":SYNCHRONIZE?", "OFF"},
        {&SettingControls::FilterSetup, 0, ":FILTER 1", ":FILTER?", "1"},
        {&SettingControls::AutoZeroSetup, 0, ":ZERO 1", ":ZERO?", "1"},
        {&SettingControls::THDSetup, 1, ":HARMONICS:THD TOT", ":HARMONICS:THD?", "TOT"},
        {&SettingControls::AVGSetup, 6, ":MEASURE:AVERAGING:COUNT 64", ":MEASURE:AVERAGING:COUNT?", "64"},
        {&SettingControls::MaxHold, 0, ":MEASURE:MHOLD 1", ":MEASURE:MHOLD?", "1"},
        {&SettingControls::ShowLCDScreen, 1, ":SYSTem:LCD 0", ":SYSTem:LCD?", "0"},
        {&SettingControls::CFSetup, 1, ":CFACTOR 6", ":CFACTOR?", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        // The snapshot limits the comparison to lines caused by this press. Exactly the set
        // command followed by its read-back query must appear.
        const std::size_t before = rig.received(Link::LAN).size();
        Press((form().mainSet.*c.group)->button(c.item));
        EXPECT_EQ(Tail(rig.received(Link::LAN), before), (std::vector<std::string>{c.sent, c.query}));
        EXPECT_EQ(Ask(form(), c.query), c.meterSays);
        // A retry count of 0 shows that every exchange of the press got its answer the first time.
        EXPECT_EQ(form().link.RetryCount, 0);
    }
    // The ratio entry: typed, then left with Enter.
    QLineEdit *pt = form().mainSet.PTEdit;
    pt->setFocus();
    pt->setText(QStringLiteral("2.5"));
    EXPECT_TRUE(form().PTEditKeyDown(Qt::Key_Return));
    EXPECT_EQ(Ask(form(), ":SCALING:PT:RATIO?"), "2.500");
    // The ratio is kept scaled by 1000, so 2.5 is stored as 2500.
    EXPECT_EQ(form().settings.KnownPtRatio, 2500);
    // The crest factor changed the range lists to the CF6 spellings on both pages.
    EXPECT_EQ(form().mainSet.CurrentRange->items().back(), "10A");
    EXPECT_EQ(form().reportSet.CurrentRange->items().back(), "10A");
    for (const StatusLabels &labels : form().statusSets) {
        EXPECT_EQ(labels.MeasModeStatusLab->text(), "AC+DC");
        EXPECT_EQ(labels.CFStatusLab->text(), "CF6");
        EXPECT_EQ(labels.AvgStatusLab->text(), "AVG-64");
    }
    EXPECT_TRUE(rig.platform.messages().empty());
}

TEST_F(ConfigOnMeter, AFixedRangeIsConfirmedInTheMetersSpelling)
{
    // The meter starts on auto; switching it off first.
    Press(form().mainSet.CurrentAutoCheckBox);
    // The panel is enabled again only when the window has finished talking to the meter. Checking
    // before that would race the exchange.
    ASSERT_TRUE(rig.waitUntil([&] { return form().mainSet.Panel->isEnabled(); }, 15000));
    EXPECT_EQ(Ask(form(), ":CURRENT:AUTO?"), "0");
    const auto items = form().mainSet.CurrentRange->items();
    // indexOf gives -1 when "10A" is missing, which the next assertion catches before the index is
    // used.
    const int tenAmps = static_cast<int>(items.indexOf(QStringLiteral("10A")));
    ASSERT_GE(tenAmps, 0);
    const std::size_t before = rig.received(Link::LAN).size();
    Press(form().mainSet.CurrentRange->button(tenAmps));
    const auto sent = Tail(rig.received(Link::LAN), before);
    // Guards the indexing of the first two sent lines.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], ":CURRENT:RANGE 10.000A");
    EXPECT_EQ(sent[1], ":CURRENT:RANGE?");
    // The meter answers in exponent form, while both status areas show the value and unit split.
    EXPECT_EQ(Ask(form(), ":CURRENT:RANGE?"), "10.000E+0");
    for (const StatusLabels &labels : form().statusSets) {
        EXPECT_EQ(labels.CurrentRangeLab->text(), "10");
        EXPECT_EQ(labels.CurrentRangeUnitLab->text(), "A");
    }
    EXPECT_TRUE(rig.platform.messages().empty());
}

TEST_F(ConfigOnMeter, IndicatorsFollowTheSignalAndFlagOverRange)
{
    form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageMeasure);
    const StatusLabels &page = form().statusSets[0];
    // The range indicators are refreshed on this timer's tick, so the test needs it running on the
    // Measure page.
    ASSERT_TRUE(form().WarnRangeTimer->isActive());
    // 230 V on auto ranging: the 300 V range. 20 V: the idle tick reads back the 30 V range.
    ASSERT_TRUE(rig.waitUntil([&] { return page.VoltRangeLab->text() == "300"; }, 6000));
    // Changes the simulated signal through the simulator's control channel, not through the
    // window.
    ASSERT_TRUE(rig.sim->control("set volts=20"));
    EXPECT_TRUE(rig.waitUntil([&] { return page.VoltRangeLab->text() == "30"; }, 6000));
    EXPECT_EQ(form().statusSets[1].VoltRangeLab->text(), "30");
    EXPECT_FALSE(Warned(page.VoltRangeLab));

    // Range skipping with 30 V left out: auto ranging takes 60 V for the same signal.
    form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    Press(form().mainSet.VAConfigCheckBox);
    ASSERT_TRUE(rig.waitUntil([&] { return form().mainSet.Panel->isEnabled(); }, 15000));
    // The skipping check box was off in this fixture, so one press turns range skipping on.
    EXPECT_EQ(Ask(form(), ":RCONFIG?"), "1");
    form().mainSet.SkipEditBtn->click();
    // Clearing button 1 drops 30 V from the enabled voltage ranges, as the config reply below
    // shows.
    Press(form().skipUi.VoltRangeConfig->button(1));
    Press(form().skipUi.SkippConfigOkBtn, QAccessibleActionInterface::pressAction());
    // Waiting only for the panel is not enough: the skip editing panel must also have closed.
    ASSERT_TRUE(rig.waitUntil([&] { return form().mainSet.Panel->isEnabled() && !form().VASkippingEditPanel->isVisible(); }, 15000));
    EXPECT_EQ(Ask(form(), ":VOLTAGE:CONFIG?"), "15.0E+0,60.0E+0,150.0E+0,300.0E+0,600.0E+0");
    EXPECT_FALSE(form().mainSet.VoltRange->items().contains(QStringLiteral("30V")));
    form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageMeasure);
    EXPECT_TRUE(rig.waitUntil([&] { return page.VoltRangeLab->text() == "60"; }, 6000));

    // A fixed 15 V range under a 20 V signal: the voltage indicator turns red on the idle tick.
    form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    Press(form().mainSet.VoltAutoCheckBox);
    ASSERT_TRUE(rig.waitUntil([&] { return form().mainSet.Panel->isEnabled(); }, 15000));
    // Button 0 is the first entry of the reduced list, 15 V.
    Press(form().mainSet.VoltRange->button(0));
    EXPECT_EQ(Ask(form(), ":VOLTAGE:RANGE?"), "15.0E+0");
    form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageMeasure);
    // The warning appears on both status areas, and only on the voltage indicator.
    EXPECT_TRUE(rig.waitUntil([&] { return Warned(page.VoltRangeLab); }, 6000));
    EXPECT_EQ(page.VoltRangeLab->text(), "15");
    EXPECT_TRUE(Warned(form().statusSets[1].VoltRangeLab));
    EXPECT_FALSE(Warned(page.CurrentRangeLab));
    EXPECT_TRUE(rig.platform.messages().empty());
}

} // namespace
