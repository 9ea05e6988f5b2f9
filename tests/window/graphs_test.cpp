// The Harmonics tab and the four charts, fed with replies as the polling cycle leaves them: the
// harmonics line in LastReply, the waveform block in RxBuffer.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "measure/waveform.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Ticks or unticks a box as an assistive technology does.
void SetTicked(QCheckBox *box, bool ticked)
{
    if (box->isChecked() == ticked)
        return;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(face, nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(box->isChecked(), ticked);
}

std::string HarmonicsLine(const char *voltEnd = "V_E")
{
    std::string volt = "V_S100.00,0.0000,3.0000", current = "A_S100.00,0.0000,10.000";
    for (int n = 4; n <= 13; ++n) {
        volt += ",0.0000";
        current += ",0.0000";
    }
    return volt + voltEnd + "," + current + "A_E";
}

class Graphs : public ::testing::Test {
protected:
    Graphs()
    {
        auto &text = form.tracking.MeasText;
        text[0] = "+230.00 V";
        text[3] = "+500.00 mA";
        text[11] = "+0.8660";
        text[15] = "+50.000 Hz";
        text[16] = "+49.999 Hz";
        text[17] = "+3.0000 %";
        text[18] = "+10.000 %";
        form.cycle.Measuring = true;
        // As after connecting: the graph boxes can be ticked.
        form.UnlockOnLinePanels();
    }
    // The cycle's hand-over of an accepted harmonics line.
    void harmonicsReply(const std::string &line)
    {
        form.link.LastCommand = ":RECALL:THD:ALL?";
        form.cycle.PollPhase = 1;
        form.cycle.QueryDue = false;
        form.link.LastReply = line + "\r\n";
        form.PostProcessReply();
    }
    TestPlatform platform;
    TZEMForm form{platform};
};

TEST_F(Graphs, AHarmonicsReplyFillsTheTableTheReadingsAndTheBars)
{
    SetTicked(form.measure.THDGraph, true);
    SetTicked(form.measure.VoltCurrentGraph, true);
    harmonicsReply(HarmonicsLine());

    QTableWidget *grid = form.measure.HarmonicsGrid;
    ASSERT_EQ(grid->rowCount(), 14); // below the header: the total and the 13 orders
    const char *headers[] = {"Order", "Voltage[V]", "Hdf(%)", "Current[A]", "Hdf(%)"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(grid->horizontalHeaderItem(column)->text(), QLatin1String(headers[column]));
    struct Cell {
        int row, column;
        const char *text;
    } const cells[] = {
        {1, 1, "230.00 "},  {1, 3, "500.00 m"}, {2, 0, "1"},      {2, 1, "229.90"}, {2, 2, "99.955"},
        {2, 3, "497.52 m"}, {2, 4, "99.504"},   {4, 1, "6.8969"}, {4, 2, "2.999"},  {4, 3, "49.752 m"},
        {14, 0, "13"},      {14, 1, "0.0000"},  {14, 4, "0.000"},
    };
    for (const Cell &c : cells) {
        EXPECT_EQ(form.HarmonicsCell(c.row, c.column), QLatin1String(c.text)) << c.row << "," << c.column;
        const QTableWidgetItem *item = grid->item(c.row - 1, c.column);
        EXPECT_EQ(item->textAlignment(), Qt::AlignCenter);
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(form.measure.HarmPFEdit->text(), QStringLiteral("+0.8660"));
    EXPECT_EQ(form.measure.HarmFreqVEdit->text(), QStringLiteral("+50.000 Hz"));
    EXPECT_EQ(form.measure.HarmFreqIEdit->text(), QStringLiteral("+49.999 Hz"));
    EXPECT_EQ(form.measure.HarmTHDVEdit->text(), QStringLiteral("+3.0000 %"));
    EXPECT_EQ(form.measure.HarmTHDIEdit->text(), QStringLiteral("+10.000 %"));
    EXPECT_EQ(form.graphs.HarmVoltText[2], "3.0000");
    EXPECT_EQ(form.graphs.HarmCurrText[0], "100.00");

    // Bar n at n, in the units of the readings; the vertical axes hold the tallest.
    QBarSet *volt = form.charts.HarmVoltBars;
    QBarSet *current = form.charts.HarmCurrBars;
    ASSERT_EQ(volt->count(), 14);
    ASSERT_EQ(current->count(), 14);
    EXPECT_NEAR(volt->at(1), 229.8966, 1e-4);
    EXPECT_NEAR(volt->at(3), 6.8969, 1e-4);
    EXPECT_EQ(volt->at(2), 0.0);
    EXPECT_NEAR(current->at(3), 49.7519, 1e-4);
    EXPECT_GE(form.charts.HarmVoltAxis->max(), 229.9);
    EXPECT_GE(form.charts.HarmCurrAxis->max(), 497.6);
    // The bar axes name the unit of the readings the bars are made from, whatever the ranges.
    EXPECT_EQ(form.charts.HarmVoltAxis->titleText(), QStringLiteral("(V)"));
    EXPECT_EQ(form.charts.HarmCurrAxis->titleText(), QStringLiteral("(mA)"));

    // Shown: the cycle goes on to the waveform.
    EXPECT_FALSE(form.cycle.RepeatPhase);
    EXPECT_EQ(form.cycle.PollPhase, 2);
    EXPECT_TRUE(form.cycle.QueryDue);

    // Without the harmonics graph the table still follows, the bar charts stay empty.
    SetTicked(form.measure.THDGraph, false);
    form.tracking.MeasText[0] = "+115.00 V";
    harmonicsReply(HarmonicsLine());
    EXPECT_EQ(form.HarmonicsCell(1, 1), QStringLiteral("115.00 "));
    EXPECT_EQ(volt->count(), 0);
    EXPECT_EQ(current->count(), 0);
}

TEST_F(Graphs, ANewRunStartsWithoutTheLastHarmonics)
{
    harmonicsReply(HarmonicsLine());
    ASSERT_EQ(form.HarmonicsCell(2, 1), QStringLiteral("229.90"));
    form.ClearReadings();
    for (int row = 1; row <= 14; ++row) {
        for (int column = 1; column <= 4; ++column)
            EXPECT_TRUE(form.HarmonicsCell(row, column).isEmpty()) << row << "," << column;
    }
    EXPECT_EQ(form.HarmonicsCell(2, 0), QStringLiteral("1")); // the orders stay
    for (QLineEdit *edit : {form.measure.HarmFreqVEdit, form.measure.HarmTHDVEdit, form.measure.HarmTHDIEdit,
                            form.measure.HarmPFEdit, form.measure.HarmFreqIEdit})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_TRUE(form.graphs.HarmVoltText[0].empty());
    EXPECT_TRUE(form.graphs.HarmCurrText[0].empty());
}

TEST_F(Graphs, AHalfWithAWrongEndMarkerIsAskedForAgain)
{
    SetTicked(form.measure.THDGraph, true);
    harmonicsReply(HarmonicsLine());
    form.tracking.MeasText[0] = "+115.00 V";
    harmonicsReply(HarmonicsLine("V_X"));
    EXPECT_TRUE(form.cycle.RepeatPhase);
    EXPECT_EQ(form.cycle.PollPhase, 1);
    EXPECT_TRUE(form.cycle.QueryDue);
    EXPECT_EQ(form.HarmonicsCell(1, 1), QStringLiteral("230.00 ")); // the last good reply stays
    EXPECT_EQ(form.charts.HarmVoltBars->count(), 14);
}

// A meter that keeps answering a malformed harmonics line must not hold the readings up: after a few
// tries the cycle goes on without harmonics for that round, and tries again the next round.
TEST_F(Graphs, AHarmonicsLineThatStaysMalformedIsSkippedForTheRound)
{
    SetTicked(form.measure.THDGraph, true);
    form.cycle.Measuring = true;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            harmonicsReply(HarmonicsLine("V_X"));
            EXPECT_EQ(form.cycle.RepeatPhase, attempt < 3);
            EXPECT_EQ(form.cycle.PollPhase, attempt < 3 ? 1 : 0); // on to the numeric readings
            EXPECT_TRUE(form.cycle.QueryDue);
        }
    }
    form.cycle.Measuring = false;
}

TEST_F(Graphs, ANewConnectionStartsWithoutTheLastValues)
{
    harmonicsReply(HarmonicsLine());
    form.graphs.WaveCurr[480] = 1.5;
    ASSERT_EQ(form.graphs.HarmVoltText[0], "100.00");
    form.ResetConnectionState();
    for (std::size_t n = 0; n < 13; ++n) {
        EXPECT_TRUE(form.graphs.HarmVoltText[n].empty());
        EXPECT_TRUE(form.graphs.HarmCurrText[n].empty());
    }
    EXPECT_EQ(form.graphs.WaveCurr[480], 0.0);
}

// A waveform block as the cycle leaves it in RxBuffer: on serial and LAN the voltage block without its
// CR LF, then the current block; over GPIB the same as text. Voltage sample n is zero + 1000 + n,
// current sample n zero - 500 + n.
struct Block {
    std::string bytes;
    const char *lastCommand;
};
Block WaveBlock(int linkType, int voltZero, int currentZero)
{
    const bool hex = linkType == 4;
    std::string block = "V_S";
    auto put = [&](int word) {
        if (hex) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(word));
            block += digits;
        } else {
            block += static_cast<char>(word >> 8);
            block += static_cast<char>(word & 0xFF);
        }
    };
    for (int n = 0; n < zem::kWaveSamples; ++n)
        put(voltZero + 1000 + n);
    block += "V_EA_S";
    for (int n = 0; n < zem::kWaveSamples; ++n)
        put(currentZero - 500 + n);
    block += "A_E\r\n";
    return {block, linkType == 1 ? ":RECALL:PROCESSOR:AD:ALL?" : ":RECALL:PROCESSOR:AD:CURRENT?"};
}

TEST_F(Graphs, AWaveformBlockIsPlottedAsTheDecoderReadsItOnEveryLink)
{
    // 300 V and 500 mA (CF3): the current axis says mA, and the current is plotted in mA.
    form.VoltRangeIndex = 4;
    form.CurrentRangeIndex = 6;
    form.calibration.VoltZero[4] = 32756;
    form.calibration.VoltGainPos[4] = 1.0004;
    form.calibration.CurrZero[6] = 32801;
    form.calibration.CurrGainNeg[6] = 0.9985;
    form.SetWaveScale(zem::RangeKind::Volt);
    form.SetWaveScale(zem::RangeKind::Current);
    form.SetChartUnits();
    EXPECT_EQ(form.charts.CurrentAxis->titleText(), QStringLiteral("(mA)"));
    EXPECT_EQ(form.charts.VoltAxis->titleText(), QStringLiteral("(V)"));

    for (int linkType : {1, 2, 3, 4}) {
        SCOPED_TRACE(linkType);
        const Block block = WaveBlock(linkType, 32756, 32801);
        form.link.LinkType = linkType;
        form.link.LastCommand = block.lastCommand;
        form.cycle.PollPhase = 2;
        form.cycle.QueryDue = false;
        std::memcpy(form.link.RxBuffer.data(), block.bytes.data(), block.bytes.size());
        form.link.RxLength = static_cast<int>(block.bytes.size());
        const zem::WaveCalibration v = form.WaveCalibrationOf(zem::RangeKind::Volt);
        const zem::WaveCalibration i = form.WaveCalibrationOf(zem::RangeKind::Current);
        const zem::WaveSamples expected =
            linkType == 4 ? zem::DecodeHexWave(block.bytes, v, i) : zem::DecodeBinaryWave(block.bytes, v, i);
        form.ClearCharts();
        form.PostProcessReply();

        QLineSeries *volt = form.charts.VoltSeries;
        QLineSeries *current = form.charts.CurrentSeries;
        ASSERT_EQ(volt->count(), 481);
        ASSERT_EQ(current->count(), 481);
        for (int n : {0, 1, 240, 480}) {
            const auto k = static_cast<std::size_t>(n);
            EXPECT_EQ(volt->at(n), QPointF(n, expected.volt[k])) << n;
            EXPECT_EQ(current->at(n), QPointF(n, expected.current[k])) << n;
            EXPECT_EQ(form.graphs.WaveVolt[k], expected.volt[k]);
            EXPECT_EQ(form.graphs.WaveCurr[k], expected.current[k]);
        }
        // 1000 counts at 300 V with the positive gain; -500 counts at 500 mA with the negative one.
        EXPECT_NEAR(volt->at(0).y(), 1000 * 1.0004 * 300 * 3 * 1.414 / 32768, 1e-9);
        EXPECT_NEAR(current->at(0).y(), -500 * 0.9985 * 500 * 3 * 1.414 / 32768, 1e-9);
        EXPECT_GE(form.charts.VoltAxis->max(), volt->at(480).y());
        EXPECT_LE(form.charts.CurrentAxis->min(), current->at(0).y());
        // The block is done with: the cycle reads numbers next.
        EXPECT_EQ(form.cycle.PollPhase, 0);
        EXPECT_TRUE(form.cycle.QueryDue);
    }

    // At the 1 A range both the axis and the samples are in amperes.
    form.CurrentRangeIndex = 7;
    form.calibration.CurrZero[7] = 32801;
    form.calibration.CurrGainNeg[7] = 0.9985;
    form.SetWaveScale(zem::RangeKind::Current);
    form.SetChartUnits();
    EXPECT_EQ(form.charts.CurrentAxis->titleText(), QStringLiteral("(A)"));
    EXPECT_EQ(form.graphs.ChartCurrUnit, "A");
    const Block block = WaveBlock(3, 32756, 32801);
    form.link.LinkType = 3;
    form.link.LastCommand = block.lastCommand;
    std::memcpy(form.link.RxBuffer.data(), block.bytes.data(), block.bytes.size());
    form.link.RxLength = static_cast<int>(block.bytes.size());
    form.PostProcessReply();
    EXPECT_NEAR(form.charts.CurrentSeries->at(0).y(), -500 * 0.9985 * 1000 * 3 * 1.414 / 32768 / 1000, 1e-12);
}

// The unit title a chart shows left of its vertical axis, written across.
QString ShownUnitTitle(QChartView *view)
{
    for (QGraphicsItem *item : view->chart()->childItems())
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item); text && text->rotation() == 0.0)
            return text->text();
    return QStringLiteral("none");
}

TEST_F(Graphs, UnitTitlesStartAsVoltsAndAmperesWrittenAcross)
{
    auto &m = form.measure;
    struct Chart {
        QChartView *view;
        QValueAxis *axis;
        const char *title;
    } const charts[] = {{m.VoltChart, form.charts.VoltAxis, "(V)"},
                        {m.HarmonicsVChart, form.charts.HarmVoltAxis, "(V)"},
                        {m.CurrentChart, form.charts.CurrentAxis, "(A)"},
                        {m.HarmonicsIChart, form.charts.HarmCurrAxis, "(A)"}};
    for (const Chart &c : charts) {
        EXPECT_EQ(c.axis->titleText(), QLatin1String(c.title));
        EXPECT_FALSE(c.axis->isTitleVisible()); // the axis would write it upwards
        EXPECT_EQ(ShownUnitTitle(c.view), QLatin1String(c.title));
    }
    form.CurrentRangeIndex = 6;
    form.SetChartUnits();
    EXPECT_EQ(ShownUnitTitle(m.CurrentChart), QStringLiteral("(mA)"));
    // The bars follow the readings they are made from: a standby current in microamperes.
    form.tracking.MeasText[3] = "+300.00 uA";
    harmonicsReply(HarmonicsLine());
    EXPECT_EQ(ShownUnitTitle(m.HarmonicsIChart), QStringLiteral("(uA)"));
    EXPECT_EQ(form.HarmonicsCell(2, 3).right(2), QStringLiteral(" u"));
}

TEST_F(Graphs, AxisTitlesFollowTheRangesCrestFactorAndRatios)
{
    struct Case {
        int volt, current;
        bool cf6, pt, ct;
        const char *ratio;
        const char *voltTitle, *currentTitle;
    } const cases[] = {
        {5, 6, false, false, false, "1.000", "(V)", "(mA)"},
        {5, 7, true, false, false, "1.000", "(V)", "(mA)"}, // CF6 500 mA
        {5, 7, false, true, true, "2.500", "(kV)", "(A)"},
        {5, 11, false, true, true, "2000", "(MV)", "(kA)"},
        {3, 5, true, false, true, "10", "(V)", "(A)"}, // CF6 100 mA x 10
    };
    for (const Case &c : cases) {
        {
            const QSignalBlocker quiet1(form.mainSet.PTCheck), quiet2(form.mainSet.CTCheck),
                quiet3(form.mainSet.PTEdit), quiet4(form.mainSet.CTEdit);
            form.mainSet.PTCheck->setChecked(c.pt);
            form.mainSet.CTCheck->setChecked(c.ct);
            form.mainSet.PTEdit->setText(QLatin1String(c.ratio));
            form.mainSet.CTEdit->setText(QLatin1String(c.ratio));
        }
        form.mainSet.CFSetup->setItemIndex(c.cf6 ? 1 : 0);
        form.VoltRangeIndex = c.volt;
        form.CurrentRangeIndex = c.current;
        form.SetChartUnits();
        EXPECT_EQ(form.charts.VoltAxis->titleText(), QLatin1String(c.voltTitle)) << c.volt << " " << c.ratio;
        EXPECT_EQ(form.charts.CurrentAxis->titleText(), QLatin1String(c.currentTitle)) << c.current << " " << c.ratio;
        EXPECT_EQ("(" + form.graphs.ChartVoltUnit + ")", c.voltTitle);
        EXPECT_EQ("(" + form.graphs.ChartCurrUnit + ")", c.currentTitle);
    }
}

} // namespace
