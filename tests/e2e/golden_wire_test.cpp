// Golden wire logs: a user's scenarios on zem-sim, and the exact commands the meter heard, compared
// with the files in tests/e2e/golden. They pin down what goes over the wire while the code that
// drives the link changes: connecting on each link, polling with both graphs, each setting of the
// System Configuration page, Default, loading a set-up file, an integrator run, a standby test and
// closing. ZEM_RECORD_GOLDEN=1 writes the files from the run instead.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "golden_wire.h"
#include "rig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>

namespace {

using golden::Lines;
using golden::MatchesGolden;
using golden::WireScript;
using namespace std::chrono_literals;

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The commands the meter heard on the link since the last call, once zem-sim has logged all of them:
// its log stays still for a moment. No event is served meanwhile, so no timer of the window adds a
// command.
class Wire {
public:
    Wire(const Rig &rig, Link link) : rig_(rig), link_(link) {}

    Lines since()
    {
        Lines all = rig_.received(link_);
        auto still = std::chrono::steady_clock::now();
        const auto deadline = still + 5s;
        while (std::chrono::steady_clock::now() - still < 200ms && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(25ms);
            Lines now = rig_.received(link_);
            if (now.size() != all.size()) {
                all = std::move(now);
                still = std::chrono::steady_clock::now();
            }
        }
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())), all.end());
        mark_ = all.size();
        return fresh;
    }

private:
    const Rig &rig_;
    Link link_;
    std::size_t mark_ = 0;
};

void PressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void Toggle(QAbstractButton *button)
{
    DoAction(button, QAccessibleActionInterface::toggleAction());
}

// Until the configuration page is free again after a range change, a Default or a load. The meter
// on loopback settles at once, so the window's settling ticks are shortened: their count, and so
// the queries they send, stay the same.
bool Settle(Rig &rig)
{
    TZEMForm &f = *rig.form;
    return rig.waitUntil(
        [&] {
            if (f.RangeSettlePending && f.WarnRangeTimer->isActive() && f.WarnRangeTimer->interval() > 50)
                f.WarnRangeTimer->setInterval(50);
            return !f.RangeSettlePending && f.ActiveSet().Panel->isEnabled() && !f.LoadParaPanel->isVisible()
                   && !f.VASkippingEditPanel->isVisible() && f.ui.ZEMPage->isEnabled();
        },
        20000);
}

// A meter set up far from every default: CF6, DC, a fixed voltage range among skipped ones, current
// auto ranging, scaling and a timed integrator.
SimOptions SetUpOtherwise()
{
    SimOptions options;
    options.extraArgs = {"--set", "cf=6",   "--set", "mode=DC",           "--set", "vrange=2",
                         "--set", "sync=I", "--set", "filter=1",          "--set", "zero=1",
                         "--set", "avg=16", "--set", "thd=CSA",           "--set", "pt=2.5",
                         "--set", "skip=1", "--set", "vranges=0,2,5",     "--set", "integ-mode=standard",
                         "--set", "ct=40",  "--set", "integ-time=1:30:0", "--set", "noise=0"};
    return options;
}

class GoldenWireOnLink : public ::testing::TestWithParam<Link> {
protected:
    std::string suffix() const { return "_" + Lower(LinkName(GetParam())); }
};

using GoldenWireConnecting = GoldenWireOnLink;

TEST_P(GoldenWireConnecting, HandshakeAndClosing)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, GetParam());
    ASSERT_TRUE(rig.connect(GetParam()));
    WireScript handshake;
    handshake.step("connect", wire.since());
    EXPECT_TRUE(MatchesGolden("handshake" + suffix(), handshake,
                              "Connecting over " + LinkName(GetParam()) + " through the connection dialog."));

    rig.platform.answers = {true};
    ASSERT_TRUE(rig.form->close());
    WireScript closing;
    closing.step("close", wire.since());
    EXPECT_TRUE(MatchesGolden("closing" + suffix(), closing,
                              "Closing the window right after connecting over " + LinkName(GetParam()) + "."));
}

INSTANTIATE_TEST_SUITE_P(Links, GoldenWireConnecting, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

using GoldenWirePolling = GoldenWireOnLink;
using GoldenWireReport = GoldenWireOnLink;

TEST_P(GoldenWirePolling, BothGraphsTicked)
{
    SimOptions options;
    options.extraArgs = {"--set", "noise=0"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, GetParam());
    ASSERT_TRUE(rig.connect(GetParam()));
    wire.since(); // the handshake has goldens of its own
    TZEMForm &f = *rig.form;
    // The cycle is paced by the protocol's waits as they are against the polling timer.
    rig.platform.sleepScale = 1.0;
    f.measure.VoltCurrentGraph->setChecked(true);
    f.measure.THDGraph->setChecked(true);
    rig.platform.answers = {false}; // do not record the parameters
    f.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(f.cycle.Measuring);
    // The third reading closes the second whole cycle.
    ASSERT_TRUE(rig.waitUntil([&] { return f.cycle.NumericReplies >= 3; }, 30000));
    f.measure.MeasItemStopBtn->click();
    WireScript polling;
    polling.step("start", wire.since(), true);
    EXPECT_TRUE(MatchesGolden("polling_graphs" + suffix(), polling,
                              "Start with both graphs ticked over " + LinkName(GetParam())
                                  + ", polling, then Stop: the commands from Start to Stop."));
}

INSTANTIATE_TEST_SUITE_P(Links, GoldenWirePolling, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

// Each setting of the System Configuration page in turn, from the meter's power-on state.
TEST(GoldenWire, EverySettingOfTheConfigurationPage)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, Link::LAN);
    ASSERT_TRUE(rig.connect(Link::LAN));
    wire.since();
    TZEMForm &f = *rig.form;
    SettingControls &set = f.mainSet;
    f.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);

    WireScript script;
    const auto took = [&](const std::string &name) {
        ASSERT_TRUE(Settle(rig)) << name;
        script.step(name, wire.since());
    };
    const struct {
        const char *name;
        RadioGroup *group;
        int item;
    } choices[] = {{"mode ACDC", set.MeasMode, 2},         {"crest factor 6", set.CFSetup, 1},
                   {"sync off", set.SyncSourceSetup, 2},   {"filter on", set.FilterSetup, 0},
                   {"auto zero on", set.AutoZeroSetup, 0}, {"harmonics total", set.THDSetup, 1},
                   {"averaging 64", set.AVGSetup, 6},      {"maximum hold on", set.MaxHold, 0},
                   {"screen off", set.ShowLCDScreen, 1}};
    for (const auto &choice : choices) {
        Toggle(choice.group->button(choice.item));
        took(choice.name);
    }
    f.mainSet.DisplayPage->setCurrentIndex(2);
    took("display page");

    for (const auto &[check, edit, name] :
         {std::tuple{set.PTCheck, set.PTEdit, "PT"}, std::tuple{set.CTCheck, set.CTEdit, "CT"}}) {
        Toggle(check);
        took(std::string(name) + " on");
        edit->setFocus();
        edit->setText(QStringLiteral("2.5"));
        PressEnter(edit);
        took(std::string(name) + " ratio 2.5");
    }

    Toggle(set.VoltAutoCheckBox);
    took("voltage auto off");
    Toggle(set.VoltRange->button(1));
    took("voltage range 2");
    Toggle(set.CurrentAutoCheckBox);
    took("current auto off");
    Toggle(set.CurrentRange->button(3));
    took("current range 4");
    Toggle(set.VAConfigCheckBox);
    took("range skipping on");
    f.mainSet.SkipEditBtn->click();
    Toggle(f.skipUi.VoltRangeConfig->button(1));
    Toggle(f.skipUi.CurrentRangeConfig->button(2));
    Press(f.skipUi.SkippConfigOkBtn);
    took("skipped ranges");
    Toggle(set.VoltAutoCheckBox);
    took("voltage auto on");
    Toggle(set.CurrentAutoCheckBox);
    took("current auto on");
    EXPECT_TRUE(rig.platform.messages().empty());
    EXPECT_TRUE(MatchesGolden("settings_lan", script,
                              "Each setting of the System Configuration page in turn over LAN, from the meter's "
                              "power-on state."));
}

TEST(GoldenWire, DefaultOnAMeterSetUpOtherwise)
{
    Rig rig(SetUpOtherwise());
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, Link::LAN);
    ASSERT_TRUE(rig.connect(Link::LAN));
    wire.since();
    TZEMForm &f = *rig.form;
    f.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    Press(f.sysConfig.ConfigDefaultBtn);
    ASSERT_TRUE(Settle(rig));
    WireScript script;
    script.step("default", wire.since());
    EXPECT_TRUE(rig.platform.messages().empty());
    EXPECT_TRUE(MatchesGolden("default_lan", script,
                              "Default on the System Configuration page over LAN, the meter set up otherwise."));
}

TEST(GoldenWire, LoadingASetUpFile)
{
    Rig rig(SetUpOtherwise());
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, Link::LAN);
    ASSERT_TRUE(rig.connect(Link::LAN));
    wire.since();
    TZEMForm &f = *rig.form;
    f.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    // The loading panel holds the page while it shows: the window is on screen.
    f.show();
    // A set-up unlike the meter's in every part, the list mirrored on the meter's own screen.
    const QString path = QString::fromStdString(f.folders.SystemConfigFolder) + QStringLiteral("/Wire_SysConfig.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("**********LogParameter**********\n"
               "LogState:Off LogTime:1 LogFileDirName:Wire\n"
               "**********SystemConfiguration**********\n"
               "MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average "
               "PTState PTRatio CTState CTRatio ShowLCDScreen DisplayPage GraphVA GraphHarmonics MaxHold "
               "V/A_RangeSkippingConfig VoltageConfig CurrentConfig\n"
               "AC CF3 150V 2A V Off Off IEC 4 Off 1 On 20 On Enlarge Off Off Off Off "
               "15V,30V,60V,150V,300V,600V 5mA,10mA,20mA,50mA,100mA,200mA,0.5A,1A,2A,5A,10A,20A\n"
               "**********Integrator**********\n"
               "Mode Function SetTime_HH SetTime_MM SetTime_SS\n"
               "Manual Watt 0 0 0\n"
               "**********ListMeasure**********\n"
               "Item Function\n"
               "1 Vrms 2 P 3 IHz\n"
               "**********END**********\n");
    file.close();
    {
        const QSignalBlocker quiet(f.measure.ListMeasItemScreenSync);
        f.measure.ListMeasItemScreenSync->setChecked(true);
    }
    rig.platform.fileNames.push_back(path);
    Press(f.sysConfig.SysConfigLoadBtn);
    ASSERT_TRUE(Settle(rig));
    WireScript script;
    script.step("load", wire.since());
    EXPECT_TRUE(rig.platform.messages().empty());
    EXPECT_EQ(f.list.ListItemCount, 3);
    EXPECT_TRUE(MatchesGolden("load_lan", script,
                              "Loading a set-up file on the System Configuration page over LAN, the meter set up "
                              "otherwise."));
}

// A timed half-hour run on the integrator tab, an hour of the meter's time a real second, that ends
// by itself; then Reset.
TEST_P(GoldenWireOnLink, IntegratorRun)
{
    SimOptions options;
    options.extraArgs = {"--set", "noise=0",  "--set", "volts=230", "--set", "amps=1.5",
                         "--set", "phase=60", "--set", "vh3=0",     "--set", "vh5=0",
                         "--set", "ih3=0",    "--set", "ih5=0",     "--set", "integ-scale=3600"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, GetParam());
    ASSERT_TRUE(rig.connect(GetParam()));
    wire.since();
    rig.platform.sleepScale = 1.0;
    auto &m = rig.form->measure;
    WireScript script;
    m.IntegModeStandard->click();
    script.step("standard mode", wire.since());
    m.IntegSetTimeMMEdit->setText(QStringLiteral("30"));
    PressEnter(m.IntegSetTimeMMEdit);
    script.step("set time 0:30:00", wire.since());
    rig.platform.answers = {false};
    m.IntegStartBtn->click();
    ASSERT_TRUE(rig.waitUntil(
        [&] { return m.IntegStateLab->text() == QStringLiteral("Timeout") && !rig.form->MeasTimer->isActive(); },
        15000));
    script.step("start until timeout", wire.since(), true);
    m.IntegResetBtn->click();
    script.step("reset", wire.since());
    EXPECT_EQ(m.IntegStateLab->text(), QStringLiteral("Reset"));
    EXPECT_TRUE(MatchesGolden("integrator_run" + suffix(), script,
                              "A timed half-hour integrator run over " + LinkName(GetParam())
                                  + " that ends by itself, then Reset."));
}

INSTANTIATE_TEST_SUITE_P(Links, GoldenWireOnLink, ::testing::Values(Link::RS232, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

// A standby power test in report mode, sampled, five test seconds on a quick polling timer; it ends
// by itself.
TEST_P(GoldenWireReport, StandbyTest)
{
    SimOptions options;
    options.extraArgs = {"--set", "standby-start=10", "--set", "standby-tau=0.4", "--set", "standby=0.3"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    Wire wire(rig, GetParam());
    ASSERT_TRUE(rig.connect(GetParam()));
    wire.since();
    TZEMForm &f = *rig.form;
    auto &t = f.testReport;
    WireScript script;
    // Entering the report page starts the range tick; the test starts before its first round.
    f.ui.TestReportAction->trigger();
    ASSERT_TRUE(f.ReportMode);
    t.TestReportMethodGroup->button(1)->click();
    t.ReportStopHHEdit->setText(QStringLiteral("0"));
    t.ReportStopMMEdit->setText(QStringLiteral("0"));
    t.ReportStopSSEdit->setText(QStringLiteral("5"));
    f.MeasTimer->setInterval(40);
    script.step("report mode", wire.since());
    t.TestReportStartBtn->click();
    ASSERT_TRUE(f.cycle.Measuring);
    ASSERT_TRUE(rig.waitUntil([&] { return !f.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 30000));
    script.step("start until the end", wire.since(), true);
    EXPECT_EQ(f.report.TestElapsed, 5U);
    EXPECT_TRUE(
        MatchesGolden("standby_test" + suffix(), script,
                      "A sampled five-second standby power test in report mode over " + LinkName(GetParam()) + "."));
}

INSTANTIATE_TEST_SUITE_P(Links, GoldenWireReport, ::testing::Values(Link::RS232, Link::LAN),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
