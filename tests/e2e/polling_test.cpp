// The polling cycle against zem-sim on every link: what is polled, what is shown, the faults it must
// survive and stopping at any moment.

#include "link/link_rules.h"
#include "link/link_thread.h"
#include "measure/poll_rules.h"
#include "measure/waveform.h"
#include "rig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QBarSet>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;
constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

SimOptions QuietModel()
{
    SimOptions options;
    options.extraArgs = {"--set", "noise=0"};
    return options;
}

// Poll queries the meter received after the first n lines.
std::vector<std::string> PollQueriesAfter(const Rig &rig, Link link, std::size_t n)
{
    std::vector<std::string> queries;
    const auto lines = rig.received(link);
    for (std::size_t i = n; i < lines.size(); ++i)
        if (zem::IsPollQuery(zem::UpperAscii(lines[i])))
            queries.push_back(lines[i]);
    return queries;
}

long CountOf(const std::vector<std::string> &lines, const std::string &text)
{
    return std::count(lines.begin(), lines.end(), text);
}

// Display text of a reading field as the meter writes it: mantissa, blank, prefix and unit.
std::string Shown(const std::string &field, const std::string &unit)
{
    const auto e = field.find('E');
    const std::string mantissa = field.substr(0, e);
    const int exponent = std::stoi(field.substr(e + 1));
    const char *prefix = exponent == 3 ? "k" : exponent == -3 ? "m" : exponent == 6 ? "M" : "";
    return mantissa + " " + prefix + unit;
}

class Polling : public ::testing::TestWithParam<Link> {
protected:
    // Connects with the protocol's waits shortened, then polls with the waits as they are: the cycle
    // is paced by them against the acquisition timer.
    bool connect(Rig &rig)
    {
        if (!rig.start() || !rig.connect(GetParam()))
            return false;
        rig.platform.sleepScale = 1.0;
        return true;
    }
    bool connectAndStart(Rig &rig)
    {
        if (!connect(rig))
            return false;
        startIndex = rig.received(GetParam()).size();
        rig.platform.answers = {false}; // do not record the parameters
        rig.form->measure.MeasItemStartBtn->click();
        return rig.form->cycle.Measuring;
    }
    bool waitForReplies(Rig &rig, long n, int timeoutMs = 15000)
    {
        return rig.waitUntil([&] { return rig.form->cycle.NumericReplies >= n; }, timeoutMs);
    }
    // Lets the next query go out, then stops serving the event loop long enough for the link thread
    // to collect the reply, check the error status and post the reply, still untaken.
    bool catchPostedReply(Rig &rig)
    {
        const auto polls = [&] { return PollQueriesAfter(rig, GetParam(), startIndex).size(); };
        const std::size_t sent = polls();
        if (!rig.waitUntil([&] { return polls() > sent; }, 5000))
            return false;
        std::this_thread::sleep_for(800ms);
        return rig.form->cycle.PollReplyOwed;
    }
    std::size_t startIndex = 0;
};

TEST_P(Polling, ShowsEveryNumericReplyInTheListAndTheEnlargedView)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig)) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    EXPECT_FALSE(form.measure.MeasItemStartBtn->isEnabled());
    EXPECT_TRUE(form.measure.MeasItemStopBtn->isEnabled());
    EXPECT_FALSE(form.measure.ListMeasureDataPanel->isEnabled());
    ASSERT_TRUE(waitForReplies(rig, 3));

    // No graph ticked: only readings are polled, each followed by the error-status check.
    const auto lines = rig.received(GetParam());
    std::vector<std::string> after(lines.begin() + static_cast<std::ptrdiff_t>(startIndex), lines.end());
    const auto queries = PollQueriesAfter(rig, GetParam(), startIndex);
    EXPECT_EQ(CountOf(queries, ":NUMERIC:VALUE?"), static_cast<long>(queries.size()));
    EXPECT_GE(CountOf(after, ":STATUS:ERROR?"), 3);

    // The Vrms row shows the meter's field with its unit, and the enlarged box splits it.
    const auto replies = rig.sim->sent(WireName(GetParam()));
    std::string reading;
    for (auto it = replies.rbegin(); it != replies.rend() && reading.empty(); ++it)
        if (std::count(it->begin(), it->end(), ',') + 1 == form.list.SlotCount)
            reading = *it;
    ASSERT_FALSE(reading.empty());
    const std::string vrms = reading.substr(0, reading.find(','));
    EXPECT_EQ(form.ListCell(1, 1), QStringLiteral("Vrms"));
    EXPECT_EQ(form.ListCell(1, 2).toStdString(), Shown(vrms, "V"));
    EXPECT_EQ(form.ListCell(1, 3), form.ListCell(1, 2)); // a steady meter: max and min equal the reading
    EXPECT_EQ(form.ListCell(1, 4), form.ListCell(1, 2));
    EXPECT_EQ(form.measure.Item1MainUnitLab->text(), QStringLiteral("V"));
    EXPECT_EQ((form.measure.Item1MainLab->text() + " " + form.measure.Item1MainUnitLab->text()).toStdString(),
              Shown(vrms, "V"));

    form.measure.MeasItemStopBtn->click();
    EXPECT_FALSE(form.MeasTimer->isActive());
    EXPECT_FALSE(form.cycle.PollReplyOwed); // the link thread stays for the connection
    EXPECT_EQ(form.measure.MeasStatusLed->property("lampColour").toString(), QStringLiteral("Red"));
    EXPECT_TRUE(form.measure.MeasItemStartBtn->isEnabled());
    EXPECT_TRUE(rig.platform.messages().empty() || rig.platform.messages().size() == 1);
}

TEST_P(Polling, BothGraphsTickedRunTheThreePhases)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connect(rig));
    rig.form->measure.VoltCurrentGraph->setChecked(true);
    rig.form->measure.THDGraph->setChecked(true);
    startIndex = rig.received(GetParam()).size();
    rig.platform.answers = {false};
    rig.form->measure.MeasItemStartBtn->click();
    ASSERT_TRUE(waitForReplies(rig, 3, 30000));

    std::vector<std::string> cycle{":NUMERIC:VALUE?", ":RECALL:THD:ALL?"};
    if (GetParam() == Link::RS232) {
        cycle.push_back(":RECALL:PROCESSOR:AD:ALL?");
    } else {
        cycle.push_back(":RECALL:PROCESSOR:AD:VOLTAGE?");
        cycle.push_back(":RECALL:PROCESSOR:AD:CURRENT?");
    }
    // A query the meter did not answer in time is asked again; that repeats a phase, it does not
    // change their order.
    auto queries = PollQueriesAfter(rig, GetParam(), startIndex);
    queries.erase(std::unique(queries.begin(), queries.end()), queries.end());
    ASSERT_GE(queries.size(), 2 * cycle.size());
    for (std::size_t i = 0; i + 1 < queries.size(); ++i)
        EXPECT_EQ(queries[i], cycle[i % cycle.size()]) << "query " << i;
    rig.form->measure.MeasItemStopBtn->click();
}

TEST_P(Polling, ARepliesInPiecesIsShownOnceAndAWrongFieldCountIsAskedAgain)
{
    SimOptions options = QuietModel();
    options.faults = {"split=5@:NUMERIC:VALUE?,gap=15"};
    Rig rig(options);
    ASSERT_TRUE(connectAndStart(rig)) << rig.sim->lastError();
    ASSERT_TRUE(waitForReplies(rig, 3));
    ASSERT_TRUE(rig.sim->control("fields=-1@:NUMERIC:VALUE?#1"));
    const long shownBefore = rig.form->cycle.NumericReplies;
    ASSERT_TRUE(waitForReplies(rig, shownBefore + 3));
    rig.form->measure.MeasItemStopBtn->click();
    // Counted over the whole run: every query got one reply, shown once however many pieces it came
    // in, except the one that lacked a field (asked again instead) and the one in flight at Stop.
    const long shown = rig.form->cycle.NumericReplies;
    const long asked = CountOf(PollQueriesAfter(rig, GetParam(), startIndex), ":NUMERIC:VALUE?");
    EXPECT_GE(asked - shown, 1);
    EXPECT_LE(asked - shown, 2);
    EXPECT_TRUE(rig.platform.messages().size() <= 1);
}

TEST_P(Polling, StopWithAReplyPostedAndNotYetShownFinishesPromptly)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig));
    ASSERT_TRUE(waitForReplies(rig, 2));
    ASSERT_TRUE(catchPostedReply(rig));
    const long shown = rig.form->cycle.NumericReplies;

    QElapsedTimer stop;
    stop.start();
    rig.form->MeasItemStopBtnClick();
    EXPECT_LT(stop.elapsed(), 1500);
    EXPECT_FALSE(rig.form->cycle.PollReplyOwed);
    QCoreApplication::processEvents(); // the reply posted before the stop is not shown
    EXPECT_EQ(rig.form->cycle.NumericReplies, shown);
}

// A measurement stopped while the meter still owes the reply to its last query: that reply must not
// pass for the answer to anything the next run asks, or every exchange after it reads the answer
// to the one before.
TEST_P(Polling, AReplyOwedAtStopIsNotTakenForTheNextRunsAnswers)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig));
    ASSERT_TRUE(waitForReplies(rig, 2));
    // The next query goes out and the measurement is stopped at once, before anything reads the reply.
    if (GetParam() <= Link::USB) {
        // A serial meter is asked its next question as soon as a reply is taken: the moment is found
        // on the wire. The reply is read only after the serial wait, long after the stop.
        const auto polls = [&] { return PollQueriesAfter(rig, GetParam(), startIndex).size(); };
        const std::size_t sent = polls();
        ASSERT_TRUE(rig.waitUntil([&] { return polls() > sent; }, 5000));
        ASSERT_TRUE(rig.form->cycle.PollReplyOwed);
    } else {
        ASSERT_TRUE(rig.waitUntil([&] { return rig.form->cycle.QueryDue.load(); }, 5000));
        rig.form->MeasTimerTimer();
    }
    rig.form->MeasItemStopBtnClick();
    rig.waitUntil([] { return false; }, 300); // the reply arrives meanwhile

    const std::size_t from = rig.received(GetParam()).size();
    const long shown = rig.form->cycle.NumericReplies;
    rig.platform.clearRecords();
    rig.platform.answers = {false};
    rig.form->measure.MeasItemStartBtn->click();
    ASSERT_TRUE(waitForReplies(rig, shown + 3, 10000));
    rig.form->MeasItemStopBtnClick();
    const std::vector<std::string> all = rig.received(GetParam());
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    // The list set-up is confirmed at the first try, and every reply is checked with one status query.
    EXPECT_EQ(CountOf(lines, ":NUMERIC:HEADER?"), 1) << ::testing::PrintToString(lines);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i] == ":STATUS:ERROR?" && lines[i - 1] == ":STATUS:ERROR?") << "line " << i;
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{"Warning|Will the parameters be recorded ?"});
}

TEST_P(Polling, GoingOffLineOrClosingWithAReplyPostedIsSafe)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig));
    ASSERT_TRUE(waitForReplies(rig, 2));
    ASSERT_TRUE(catchPostedReply(rig));
    QElapsedTimer offline;
    offline.start();
    rig.form->GoOffLine();
    EXPECT_LT(offline.elapsed(), 1500);
    EXPECT_FALSE(rig.form->pollingThread().running());
    EXPECT_FALSE(rig.form->MeasTimer->isActive());

    rig.platform.answers = {true};
    EXPECT_TRUE(rig.form->close());
}

TEST_P(Polling, ASilentMeterEndsInTheOffLineWarningAfterFourTimeOuts)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig));
    ASSERT_TRUE(waitForReplies(rig, 2));
    // The readings stop coming; nothing else is asked while no reading is complete.
    ASSERT_TRUE(rig.sim->control("silence@:NUMERIC:VALUE?"));
    QElapsedTimer silent;
    silent.start();
    // Serial: four time-outs of 3.2 s; LAN: four of about 11 s; GPIB: four of four 3 s reads.
    const int limitMs = GetParam() <= Link::USB ? 20000 : 70000;
    ASSERT_TRUE(rig.waitUntil(
        [&] {
            const auto m = rig.platform.messages();
            return std::find(m.begin(), m.end(), kOffLine) != m.end();
        },
        limitMs));
    const qint64 elapsed = silent.elapsed();
    if (GetParam() <= Link::USB) {
        EXPECT_GT(elapsed, 11000);
        EXPECT_LT(elapsed, 16000);
    } else {
        EXPECT_GT(elapsed, 30000);
    }
    EXPECT_FALSE(rig.form->link.Connected);
    EXPECT_FALSE(rig.form->MeasTimer->isActive());
    EXPECT_FALSE(rig.form->pollingThread().running());
    EXPECT_TRUE(rig.form->ui.ConnectionSettingMenu->menuAction()->isEnabled());
}

TEST_P(Polling, ALostLinkGoesOffLineWithoutACrash)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(connectAndStart(rig));
    ASSERT_TRUE(waitForReplies(rig, 2));
    // The connection closes, or the USB adapter is pulled, instead of the next reply.
    ASSERT_TRUE(rig.sim->control("close@:NUMERIC:VALUE?#1"));
    ASSERT_TRUE(rig.waitUntil(
        [&] {
            const auto m = rig.platform.messages();
            return std::find(m.begin(), m.end(), kOffLine) != m.end();
        },
        70000));
    EXPECT_FALSE(rig.form->link.Connected);
    EXPECT_FALSE(rig.form->pollingThread().running());
    rig.platform.answers = {true};
    EXPECT_TRUE(rig.form->close());
}

// What the charts showed when a waveform reply was plotted, and the bytes it was plotted from.
struct PlottedWave {
    std::string block;
    zem::WaveCalibration volt, current;
    QList<QPointF> voltPoints, currentPoints;
};

double RmsOfPeriod(const QList<QPointF> &points)
{
    double sum = 0;
    for (int n = 0; n + 1 < points.size(); ++n) // both ends of the period are the same point
        sum += points[n].y() * points[n].y();
    return std::sqrt(sum / (points.size() - 1));
}

TEST_P(Polling, BothGraphsShowWhatTheMeterSent)
{
    // The meter's default source: 230 V with 2 % third and 1 % fifth harmonic, 0.4 A with 10 % and 5 %.
    Rig rig(QuietModel());
    ASSERT_TRUE(connect(rig));
    TZEMForm &form = *rig.form;
    for (QCheckBox *box : {form.measure.VoltCurrentGraph, form.measure.THDGraph}) {
        QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(box->isChecked());
    }
    // The current series is replaced last, while the block is still in the buffer.
    std::vector<PlottedWave> plotted;
    QObject::connect(form.charts.CurrentSeries, &QXYSeries::pointsReplaced, &form, [&] {
        plotted.push_back({form.shownReply.Wave, form.WaveCalibrationOf(zem::RangeKind::Volt),
                           form.WaveCalibrationOf(zem::RangeKind::Current), form.charts.VoltSeries->points(),
                           form.charts.CurrentSeries->points()});
    });
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return plotted.size() >= 2; }, 60000));
    form.measure.MeasItemStopBtn->click();

    const bool hex = GetParam() == Link::GPIB;
    for (const PlottedWave &wave : plotted) {
        ASSERT_EQ(wave.block.size(), hex ? 3862u : 1938u);
        const zem::WaveSamples decoded = hex ? zem::DecodeHexWave(wave.block, wave.volt, wave.current)
                                             : zem::DecodeBinaryWave(wave.block, wave.volt, wave.current);
        ASSERT_EQ(wave.voltPoints.size(), 481);
        ASSERT_EQ(wave.currentPoints.size(), 481);
        for (int n : {0, 60, 120, 333, 480}) {
            EXPECT_EQ(wave.voltPoints[n], QPointF(n, decoded.volt[static_cast<std::size_t>(n)])) << n;
            EXPECT_EQ(wave.currentPoints[n], QPointF(n, decoded.current[static_cast<std::size_t>(n)])) << n;
        }
        // One period of the meter's source: 230 V on the 300 V range, 400 mA on the 500 mA range,
        // plotted in the units the axes name.
        EXPECT_NEAR(RmsOfPeriod(wave.voltPoints), 230.0, 1.0);
        EXPECT_NEAR(RmsOfPeriod(wave.currentPoints), 400.0, 2.0);
    }
    EXPECT_EQ(form.VoltRangeIndex, 4);
    EXPECT_EQ(form.CurrentRangeIndex, 6);
    EXPECT_EQ(form.charts.VoltAxis->titleText(), QStringLiteral("(V)"));
    EXPECT_EQ(form.charts.CurrentAxis->titleText(), QStringLiteral("(mA)"));

    // The harmonics table follows the meter's harmonics: each order's share of the total.
    EXPECT_EQ(form.HarmonicsCell(1, 1), QStringLiteral("230.00 "));
    EXPECT_EQ(form.HarmonicsCell(1, 3), QStringLiteral("400.00 m"));
    const double voltSum = std::sqrt(1 + 0.02 * 0.02 + 0.01 * 0.01);
    const double currentSum = std::sqrt(1 + 0.1 * 0.1 + 0.05 * 0.05);
    struct Share {
        int order, column;
        double percent;
    } const shares[] = {{1, 2, 100 / voltSum},    {3, 2, 2 / voltSum},     {5, 2, 1 / voltSum},    {2, 2, 0},
                        {1, 4, 100 / currentSum}, {3, 4, 10 / currentSum}, {5, 4, 5 / currentSum}, {7, 4, 0}};
    for (const Share &share : shares)
        EXPECT_NEAR(form.HarmonicsCell(share.order + 1, share.column).toDouble(), share.percent, 0.0015)
            << "order " << share.order << " column " << share.column;
    EXPECT_NEAR(form.charts.HarmVoltBars->at(3), 230 * 0.02 / voltSum, 0.01);
    EXPECT_NEAR(form.charts.HarmCurrBars->at(5), 400 * 0.05 / currentSum, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Links, Polling, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
