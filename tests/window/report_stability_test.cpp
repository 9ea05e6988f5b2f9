// The stability panel and the supply marks of a standby test on a loopback meter: marks that follow
// the readings and stay red, a header value that is no number, the stability of a steady and of a
// rising power, what a screen reader hears of them, the page's other controls where they were, and
// the stability line of a saved result loaded back, with and without it.

#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/file_text.h"
#include "fixtures/meter_window.h"
#include "report/readout_label.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Eleven codes, as many as the fields that reading() joins into each :NUMERIC:VALUE? reply in slot
// order.
const int kSlotCodes[] = {0, 3, 6, 11, 12, 13, 15, 17, 26, 27, 28};

class StabilityWindow : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        // A fatal failure in the base set-up may leave the form unusable, so nothing below runs on
        // it.
        if (HasFatalFailure())
            return;
        form->link.Connected = true;
        // Ratios are held in thousandths, so 1000 is a ratio of 1.000 and the readings reach the
        // report unscaled.
        form->settings.KnownPtRatio = 1000;
        form->settings.KnownCtRatio = 1000;
        answerHeaders(kSlotCodes);
        meter.answer(":STATUS:ERROR?", "No Error");
        meter.answer(":RECALL:WARN?", "0000");
        // An empty Supply takes every default: 230 V, 300 mW, crest 1.4142, 50 Hz, THD 1.5.
        reading({});
        auto &t = form->testReport;
        // Items are filled in only when the group is empty, so a form that already has its own
        // list keeps it; index 0 is then "Average".
        if (t.TestReportMethodGroup->count() == 0)
            t.TestReportMethodGroup->setItems({QStringLiteral("Average"), QStringLiteral("Sampling")});
        t.TestReportMethodGroup->setItemIndex(0);
        // Rows 1 to 9, columns 2 to 5 of the limit grid, 36 cells, are all set to "n/a".
        for (int row = 1; row <= 9; ++row)
            for (int column = 2; column <= 5; ++column)
                form->SetReportCell(t.ReportLimitGrid, row, column, QStringLiteral("n/a"));
        // The supply marks take their bounds from these header cells; for example, 230 V gives 230
        // ± 2.3, that is 227.7 V to 232.3 V.
        header("230V", "50Hz");
        // The interval is so long that the timer never fires by itself; tick() calls
        // MeasTimerTimer directly instead.
        form->MeasTimer->setInterval(100000000);
        // With the steady clock held, only advanceSteadyClock moves it, so each tick is exactly
        // 200 ms.
        platform.holdSteadyClock();
        // Triggering the action opens the test report page, whose controls the tests press.
        form->ui.TestReportAction->trigger();
        t.ReportStopHHEdit->setText(QStringLiteral("0"));
        t.ReportStopMMEdit->setText(QStringLiteral("0"));
        t.ReportStopSSEdit->setText(QStringLiteral("0")); // until Stop
    }

    struct Supply {
        std::string volts = "+230.00E+00";
        std::string power = "+300.00E-03";
        std::string crest = "+1.4142E+00";
        std::string hertz = "+50.000E+00";
        std::string thd = "+1.5000E+00";
    };
    // The meter's readings from now on, in slot order.
    void reading(const Supply &s)
    {
        // The supply values sit among fixed fields; their places in this array are their slots in
        // the reply.
        const std::string fields[] = {s.volts, "+1.5000E-03", s.power,       "+0.8660E+00", s.crest, "+3.0000E+00",
                                      s.hertz, s.thd,         "+300.00E+00", "+5.0000E-03", "0000"};
        std::string reply;
        // Commas go only between fields, giving "+230.00E+00,+1.5000E-03,...,0000" with no leading
        // comma.
        for (const std::string &f : fields)
            reply += (reply.empty() ? "" : ",") + f;
        // The loopback meter gives this reply to every later query of values, until reading() is
        // called again.
        meter.answer(":NUMERIC:VALUE?", reply);
    }

    void header(const char *volts, const char *hertz)
    {
        // Row 16 holds the test voltage and row 17 the test frequency, both in column 1.
        form->SetReportCell(form->testReport.TestReportConfigGrid, 16, 1, QString::fromLatin1(volts));
        form->SetReportCell(form->testReport.TestReportConfigGrid, 17, 1, QString::fromLatin1(hertz));
    }

    void tick()
    {
        // QueryDue is read before the tick, because MeasTimerTimer may clear it once it sends the
        // query.
        const bool asks = form->cycle.QueryDue;
        platform.advanceSteadyClock(200);
        form->MeasTimerTimer();
        if (asks && form->cycle.Measuring) {
            // When a query went out, the tick waits up to 3000 ms until the next query is due or
            // measuring stops, so each tick finishes one reading before the next begins.
            ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->cycle.QueryDue || !form->cycle.Measuring; }, 3000));
        }
    }

    void ticks(int n)
    {
        // An ASSERT failure inside tick() returns only from tick(), so the loop checks for it and
        // stops.
        for (int i = 0; i < n && !HasFatalFailure(); ++i)
            tick();
    }

    // What the read-out paints, and what a screen reader hears of it: the two must be the same.
    static std::string Heard(ReadoutLabel *label)
    {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        const QString name = a->text(QAccessible::Name);
        const QString value = a->text(QAccessible::Value);
        // The painted text must be the accessible name, one space, then the value.
        EXPECT_EQ(name + QLatin1Char(' ') + value, label->text()) << label->objectName().toStdString();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(value.isEmpty());
        // Only the value is returned, so tests compare the state word without the label's name.
        return value.toStdString();
    }

    std::vector<std::string> marks()
    {
        auto &t = form->testReport;
        // The order is voltage, frequency, THD, crest; colours() keeps the same order.
        return {Heard(t.ReportVoltMark), Heard(t.ReportFreqMark), Heard(t.ReportThdMark), Heard(t.ReportCrestMark)};
    }
    std::vector<std::string> colours()
    {
        auto &t = form->testReport;
        std::vector<std::string> out;
        for (QWidget *w : {t.ReportVoltMark, t.ReportFreqMark, t.ReportThdMark, t.ReportCrestMark})
            out.push_back(w->property("mark").toString().toStdString());
        return out;
    }
    using Words = std::vector<std::string>;
};

TEST_F(StabilityWindow, SupplyMarksTurnRedWithTheBreakingReadingAndStayRedUntilClear)
{
    auto &t = form->testReport;
    EXPECT_EQ(marks(), (Words{"n/a", "n/a", "n/a", "n/a"}));
    Press(t.TestReportStartBtn);
    // Pressing Start alone gives no reading, so every mark stays "n/a".
    EXPECT_EQ(marks(), (Words{"n/a", "n/a", "n/a", "n/a"}));
    EXPECT_EQ(t.ReportVoltMark->toolTip().toStdString(),
              "Voltage within 1 % of the test voltage: 227.7 V to 232.3 V\nNo reading yet");
    // Two ticks are enough for a first reading to set all four marks.
    ticks(2);
    EXPECT_EQ(marks(), (Words{"OK", "OK", "OK", "OK"}));
    EXPECT_EQ(colours(), (Words{"lime", "lime", "lime", "lime"}));

    // On the bounds: still inside.
    reading({"+232.30E+00", "+300.00E-03", "+1.4900E+00", "+50.500E+00", "+2.0000E+00"});
    ticks(5);
    EXPECT_EQ(marks(), (Words{"OK", "OK", "OK", "OK"}));

    // One reading outside each bound but the frequency's, then good readings again.
    reading({"+232.40E+00", "+300.00E-03", "+1.3300E+00", "+50.400E+00", "+2.0100E+00"});
    // The out-of-bound readings are 232.4 V against 232.3 V, crest 1.33, and THD 2.01 against 2.0,
    // while 50.4 Hz stays inside.
    ticks(5);
    reading({});
    ticks(5);
    // Good readings came after the breaking ones, yet the marks stay Out, so a mark only leaves
    // Out on Clear.
    EXPECT_EQ(marks(), (Words{"Out", "OK", "Out", "Out"}));
    EXPECT_EQ(colours(), (Words{"red", "lime", "red", "red"}));
    EXPECT_TRUE(t.ReportVoltMark->toolTip().endsWith(QStringLiteral("Broken by the reading 232.4 V")))
        << t.ReportVoltMark->toolTip().toStdString();
    // A reading without a number changes nothing.
    reading({"NAN", "+300.00E-03", "NAN", "NAN", "NAN"});
    ticks(5);
    EXPECT_EQ(marks(), (Words{"Out", "OK", "Out", "Out"}));

    // Stopping keeps the marks; only Clear puts them back to "n/a" and silver.
    Press(t.TestReportStopBtn);
    EXPECT_EQ(marks(), (Words{"Out", "OK", "Out", "Out"}));
    Press(t.TestReportClearBtn);
    EXPECT_EQ(marks(), (Words{"n/a", "n/a", "n/a", "n/a"}));
    EXPECT_EQ(colours(), (Words{"silver", "silver", "silver", "silver"}));
}

TEST_F(StabilityWindow, HeaderValueThatIsNoNumberLeavesItsMarkGreyWithTheReason)
{
    // "50/60Hz" does not parse as a number of Hz, so the frequency mark has no bounds.
    header("230V", "50/60Hz");
    auto &t = form->testReport;
    Press(t.TestReportStartBtn);
    // 250 V breaks the voltage bound; 60 Hz is not judged, since the frequency has no bounds.
    reading({"+250.00E+00", "+300.00E-03", "+1.4142E+00", "+60.000E+00", "+1.0000E+00"});
    ticks(5);
    EXPECT_EQ(marks(), (Words{"Out", "n/a", "OK", "OK"}));
    EXPECT_EQ(colours(), (Words{"red", "silver", "lime", "lime"}));
    EXPECT_EQ(t.ReportFreqMark->toolTip().toStdString(),
              "Test Frequency in the report header is not a number of Hz: \"50/60Hz\"");
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(t.ReportFreqMark);
    // The accessible description gives a screen reader the same reason as the tooltip.
    EXPECT_EQ(a->text(QAccessible::Description), t.ReportFreqMark->toolTip());
}

TEST_F(StabilityWindow, StabilityOfSteadyAndRisingPower)
{
    auto &t = form->testReport;
    EXPECT_EQ(Heard(t.ReportStabilityLab), "n/a");
    Press(t.TestReportStartBtn);
    ticks(20);
    // The figures below need enough kept readings; twenty ticks must leave at least eight.
    ASSERT_GE(form->Stability.count(), 8U);
    EXPECT_EQ(Heard(t.ReportStabilityLab), "Stable");
    // A steady 300 mW gives a zero slope, both in mW/h and in %/h.
    EXPECT_EQ(Heard(t.ReportSlopeLab), "+0.000 mW/h, +0.00 %/h");
    EXPECT_EQ(Heard(t.ReportHalvesLab), "+0.000 mW");
    EXPECT_EQ(t.ReportStabilityLab->property("mark").toString(), QStringLiteral("lime"));
    Press(t.TestReportStopBtn);

    // A new test: 1 mW more at every reading, one reading a tick, the clock 200 ms on a tick:
    // 18000 mW/h; the halves of 20 kept readings lie 10 readings apart.
    Press(t.TestReportStartBtn);
    EXPECT_EQ(Heard(t.ReportStabilityLab), "n/a");
    for (int i = 0; i < 30; ++i) {
        Supply s;
        // Reading i asks for 300 + i mW; for example, i = 29 gives "+329.00E-03", which is 329 mW.
        s.power = "+" + std::to_string(300 + i) + ".00E-03";
        reading(s);
        tick();
    }
    const zem::StabilityFigures f = form->Stability.figures();
    ASSERT_TRUE(f.valid);
    // Thirty readings were given, but only the newest 20 are kept.
    EXPECT_EQ(f.kept, 20U);
    // The power rises 1 mW per 0.2 s tick, and an hour has 3600 / 0.2 = 18000 ticks, so the slope
    // is 18000 mW/h.
    EXPECT_NEAR(f.slopeMilliwattsPerHour, 18000.0, 1e-6);
    // The halves of 20 readings lie 10 readings apart, at 1 mW each, so they differ by 10 mW.
    EXPECT_NEAR(f.halvesMilliwatts, 10.0, 1e-6);
    EXPECT_EQ(Heard(t.ReportStabilityLab), "Not stable");
    EXPECT_EQ(Heard(t.ReportHalvesLab), "+10.00 mW");
    EXPECT_EQ(t.ReportStabilityLab->property("mark").toString(), QStringLiteral("yellow"));
    Press(t.TestReportStopBtn);
    Press(t.TestReportClearBtn);
    EXPECT_EQ(Heard(t.ReportSlopeLab), "n/a");
}

// The new panels sit in room that was free: every control the page had keeps its place, and
// neither panel covers a neighbour.
TEST_F(StabilityWindow, ExistingControlsKeepTheirGeometry)
{
    auto &t = form->testReport;
    const std::pair<QWidget *, QRect> places[] = {
        {t.TestReportPage, {4, 4, 936, 620}},           {t.TestReportGroupBox1, {944, 4, 248, 620}},
        {t.ReportTestTimeBox, {4, 8, 236, 100}},        {t.ReportMeasStatusGroupBox, {4, 120, 236, 228}},
        {t.TestReportStartBtn, {8, 360, 112, 36}},      {t.TestReportStopBtn, {128, 360, 112, 36}},
        {t.TestReportSaveBtn, {8, 404, 112, 36}},       {t.TestReportClearBtn, {128, 404, 112, 36}},
        {t.TestReportPrintSetupbtn, {8, 448, 112, 36}}, {t.TestReportToMainTestBtn, {8, 500, 232, 40}},
        {t.HistoryReportPrintBtn, {4, 4, 100, 30}},     {t.HistoryReportLoadBtn, {112, 4, 100, 30}},
        {t.HistoryReportClearBtn, {220, 4, 100, 30}},   {t.TestReportHistoryPage, {2, 40, 926, 548}},
    };
    for (const auto &[w, rect] : places)
        EXPECT_EQ(w->geometry(), rect) << w->objectName().toStdString();
    // The window's size must still equal its size hint, so the new panels did not grow it.
    EXPECT_EQ(form->size(), form->sizeHint());
    for (QWidget *added :
         std::initializer_list<QWidget *>{t.ReportSupplyMarksPanel, t.ReportStabilityPanel, t.HistoryStabilityLab}) {
        // contentsRect leaves out the parent's frame, so each panel must fit inside the frame too.
        const QRect inside = added->parentWidget()->contentsRect();
        EXPECT_TRUE(inside.contains(added->geometry())) << added->objectName().toStdString();
        for (QObject *o : added->parentWidget()->children()) {
            auto *sibling = qobject_cast<QWidget *>(o);
            // Every widget child of the same parent counts as a neighbour, the panel itself
            // excepted.
            if (sibling && sibling != added) {
                EXPECT_FALSE(sibling->geometry().intersects(added->geometry()))
                    << added->objectName().toStdString() << " covers " << sibling->objectName().toStdString();
            }
        }
    }
}

// Saved without the line (the default) the file is the report alone; asked for, the stability
// follows the end line. Both load into the history view, which shows the stability only of the one
// that has it.
TEST_F(StabilityWindow, ResultFilesWithAndWithoutTheStabilityLineLoad)
{
    auto &t = form->testReport;
    Press(t.TestReportStartBtn);
    ticks(20);
    Press(t.TestReportStopBtn);
    const QString results = QString::fromStdString(form->folders.ReportResultFolder);
    // save() finds the file through the one result directory the save added, and returns an empty
    // string when none appeared.
    auto save = [&](const QString &name) {
        const QStringList before = QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        Press(t.TestReportSaveBtn);
        QLineEdit *edit = form->reportSaveUi.ReportTestSaveFileNameEdit;
        DoAction(edit, QAccessibleActionInterface::setFocusAction());
        // The name is typed through the accessible text interface, replacing the whole of the
        // entry's text.
        QAccessible::queryAccessibleInterface(edit)->editableTextInterface()->replaceText(
            0, static_cast<int>(edit->text().size()), name);
        Press(form->reportSaveUi.ReportTestSaveOkBtn);
        for (const QString &entry : QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!before.contains(entry))
                return results + QLatin1Char('/') + entry + QLatin1Char('/') + name + QStringLiteral("_TestReportMeas-")
                       + entry.section(QLatin1Char('-'), -1) + QStringLiteral(".txt");
        return QString();
    };
    const QString plain = save(QStringLiteral("Plain"));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(t.ReportStabilityFileCheck->isChecked());
    DoAction(t.ReportStabilityFileCheck, QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(t.ReportStabilityFileCheck->isChecked());
    // Each save is found only through a directory not there before, so the two saves must not
    // share one; the clock is moved on between them.
    platform.advanceClock(2000);
    const QString with = save(QStringLiteral("With"));
    ASSERT_FALSE(with.isEmpty());

    const std::string a = ReadAll(plain);
    const std::string b = ReadAll(with);
    // The plain file has 46 line ends, and its last line is the END line.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 46);
    EXPECT_TRUE(a.ends_with("**********END**********\r\n"));
    // The stability line follows END with the same CRLF line end and a trailing comma.
    const std::string line = "Stability:,Slope:,+0.000 mW/h,+0.00 %/h,Halves:,+0.000 mW,Stable,\r\n";
    ASSERT_TRUE(b.ends_with("**********END**********\r\n" + line));
    // Apart from the names and times of the two files, the report before the line is the same.
    EXPECT_EQ(b.size() - line.size() - a.size(), std::string("With").size() * 2 - std::string("Plain").size() * 2);

    // The file with the stability line loads first, so the plain file must also hide the label
    // that the first load showed.
    for (const auto &[path, shown] : {std::pair{with, true}, std::pair{plain, false}}) {
        // Clearing the records first makes messages() hold only what this load reports.
        platform.clearRecords();
        // The queued path is the file that the Load button is given.
        platform.fileNames.push_back(path);
        // Index 2 of the report's tabs is the history view, where the Load button works.
        t.TestReportPage->setCurrentIndex(2);
        Press(t.HistoryReportLoadBtn);
        EXPECT_TRUE(platform.messages().empty());
        // Both files carry the 300 mW reading into row 1, column 4 of the history grid.
        EXPECT_EQ(t.HistoryReportResultMeasGrid->item(1, 4)->text(), QStringLiteral("300.00 mW"));
        // isVisibleTo the panel checks the label itself, whether or not the panel is on screen.
        EXPECT_EQ(t.HistoryStabilityLab->isVisibleTo(t.HistoryReportPanel), shown);
        if (shown) {
            EXPECT_EQ(Heard(t.HistoryStabilityLab), "Slope: +0.000 mW/h, +0.00 %/h; Halves: +0.000 mW; Stable");
        }
    }
}

} // namespace
