// The report configuration of the standby power test against a meter on a loopback link: the grids'
// texts and which cells take typing, limits typed and rewritten, units switched off, the stop-time
// checks and the test method, and the configuration file: saved and loaded back, written by hand, or
// refused with nothing changed on the page or on the wire.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/file_text.h"
#include "fixtures/meter_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kTemperatureBytes = "\x32\x33\xA2\x58\x43\x20\xA1\xD3\x33\xA2\x58\x43";
const QString kTemperatureText = QString::fromUtf8("23\xC2\xB0"
                                                   "C \xC2\xB1"
                                                   "3\xC2\xB0"
                                                   "C");

void PressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void Type(QLineEdit *edit, const QString &text)
{
    DoAction(edit, QAccessibleActionInterface::setFocusAction());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
    a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
}

QString Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

bool Editable(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item != nullptr && item->flags().testFlag(Qt::ItemIsEditable);
}

class ReportConfigPage : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        form->ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
        form->ReportMode = true;
        t().TestReportPage->setCurrentWidget(t().TestReportConfigurationTab);
        form->EnableReportConfigButtons(true);
        form->settings.KnownPtRatio = form->settings.KnownCtRatio = 1000;
        for (QLineEdit *edit : {form->reportSet.PTEdit, form->reportSet.CTEdit}) {
            const QSignalBlocker quiet(edit);
            edit->setText(QStringLiteral("1.000"));
        }
        folder = QString::fromStdString(form->folders.ReportConfigFolder);
        ASSERT_TRUE(QDir(folder).exists());
        meter.answer(":RECALL:WARN?", "0000");
        meter.answer(":VOLTAGE:RANGE?", "300.0E+0");
        meter.answer(":CURRENT:RANGE?", "5.000E+0");
    }

    Ui::TestReportForm &t() { return form->testReport; }
    QString at(const QString &name) const { return folder + QLatin1Char('/') + name; }

    // Opens the editor of a limit cell as a user does: the cell made current, then F2.
    template <typename Editor> Editor *OpenEditor(int row, int column)
    {
        QTableWidget *grid = t().ReportLimitGrid;
        grid->setFocus();
        grid->setCurrentCell(row, column);
        PressKey(grid, Qt::Key_F2);
        return qobject_cast<Editor *>(grid->indexWidget(grid->model()->index(row, column)));
    }

    // Types a limit and enters it with Enter.
    void TypeLimit(int row, int column, const QString &text)
    {
        QLineEdit *edit = OpenEditor<QLineEdit>(row, column);
        ASSERT_NE(edit, nullptr) << row << "," << column;
        Type(edit, text);
        PressKey(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Chooses a unit in the cell's drop-down list: the list opened through the accessibility
    // interface, the item taken with the keys.
    void ChooseUnit(int row, int column, const QString &unit)
    {
        QComboBox *combo = OpenEditor<QComboBox>(row, column);
        ASSERT_NE(combo, nullptr) << row << "," << column;
        const int item = combo->findText(unit);
        ASSERT_GE(item, 0) << unit.toStdString();
        DoAction(combo, QAccessibleActionInterface::showMenuAction());
        QAbstractItemView *list = combo->view();
        ASSERT_TRUE(list->isVisible());
        for (int guard = 0; list->currentIndex().row() != item && guard < 10; ++guard)
            PressKey(list, list->currentIndex().row() < item ? Qt::Key_Down : Qt::Key_Up);
        PressKey(list, Qt::Key_Return);
        QApplication::processEvents();
    }

    // What a user sees of the report configuration and its set-up.
    std::vector<std::string> snapshot()
    {
        std::vector<std::string> seen;
        for (QLineEdit *edit : {t().TestReportNoEdit, t().ReportStopHHEdit, t().ReportStopMMEdit, t().ReportStopSSEdit})
            seen.push_back(edit->objectName().toStdString() + "=" + edit->text().toStdString());
        for (QTableWidget *grid : {t().TestReportConfigGrid, t().TestReportConfig1Grid})
            for (int row = 0; row < grid->rowCount(); ++row)
                seen.push_back(Cell(grid, row, 1).toStdString());
        for (int row = 1; row <= 9; ++row)
            for (int column = 2; column <= 5; ++column)
                seen.push_back(Cell(t().ReportLimitGrid, row, column).toStdString());
        seen.push_back("method=" + std::to_string(t().TestReportMethodGroup->itemIndex()));
        const SettingControls &s = form->reportSet;
        for (RadioGroup *group : {s.MeasMode, s.CFSetup, s.VoltRange, s.CurrentRange, s.SyncSourceSetup, s.FilterSetup,
                                  s.AutoZeroSetup, s.THDSetup, s.AVGSetup, s.MaxHold, s.ShowLCDScreen})
            seen.push_back(group->objectName().toStdString() + "=" + std::to_string(group->itemIndex()));
        for (QCheckBox *box : {s.VoltAutoCheckBox, s.CurrentAutoCheckBox, s.PTCheck, s.CTCheck, s.VAConfigCheckBox})
            seen.push_back(box->objectName().toStdString() + "=" + std::to_string(box->isChecked()));
        for (QLineEdit *edit : {s.PTEdit, s.CTEdit})
            seen.push_back(edit->objectName().toStdString() + "=" + edit->text().toStdString());
        seen.push_back("page=" + std::to_string(s.DisplayPage->currentIndex()));
        for (int index = 0; index < form->skipUi.CurrentRangeConfig->count(); ++index)
            seen.push_back("I" + std::to_string(index) + "="
                           + std::to_string(form->skipUi.CurrentRangeConfig->isChecked(index)));
        return seen;
    }

    QString folder;
};

TEST_F(ReportConfigPage, GridsShowTheirLabelsAndOnlyTheValueCellsTakeTyping)
{
    QTableWidget *config = t().TestReportConfigGrid;
    QTableWidget *config1 = t().TestReportConfig1Grid;
    QTableWidget *limits = t().ReportLimitGrid;
    const struct {
        QTableWidget *grid;
        int row;
        const char *label;
        bool editable;
    } rows[] = {
        {config, 0, "Customer", false},
        {config, 1, "Name:", true},
        {config, 3, "", true},
        {config, 4, "", false},
        {config, 5, "Unit Under Test", false},
        {config, 12, "Documentation ref:", true},
        {config, 13, "", false},
        {config, 14, "Test Conditions", false},
        {config, 15, "Time of Test: ", true},
        {config, 21, "Humidity: ", true},
        {config1, 0, "Issuer", false},
        {config1, 2, "Address:", true},
        {config1, 3, "", false},
        {config1, 4, "Date of issue:", true},
        {config1, 5, "Test Method:", false},
        {config1, 7, "Test Officer", false},
        {config1, 8, "Full Name:", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.grid->objectName().toStdString() + " row " + std::to_string(r.row));
        EXPECT_EQ(Cell(r.grid, r.row, 0), QString::fromLatin1(r.label));
        EXPECT_FALSE(Editable(r.grid, r.row, 0));
        EXPECT_EQ(Editable(r.grid, r.row, 1), r.editable);
        EXPECT_EQ(r.grid->item(r.row, 1)->textAlignment(), int(Qt::AlignCenter));
    }
    EXPECT_EQ(config->item(0, 0)->background().color(), QColor(0, 255, 255));
    EXPECT_EQ(config->item(1, 0)->background().color(), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(limits->item(0, 3)->background().color(), QColor(0xC0, 0xDC, 0xC0));

    const QStringList header{"Item", "Function", "Max.Limit", "unit", "Min.Limit", "unit"};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(Cell(limits, 0, column), header[column]);
        EXPECT_FALSE(Editable(limits, 0, column));
    }
    const char *names[] = {"Power",
                           "Voltage",
                           "Current",
                           "Frequency",
                           "Power Factor",
                           "Voltage Crest Factor",
                           "Current Crest Factor",
                           "Voltage THD",
                           "Result Interval"};
    const char *units[] = {"mW", "V", "mA", "Hz", "", "", "", "%", "S"};
    for (int row = 1; row <= 9; ++row) {
        SCOPED_TRACE("limit row " + std::to_string(row));
        EXPECT_EQ(Cell(limits, row, 0), QString::number(row));
        EXPECT_EQ(Cell(limits, row, 1), QString::fromLatin1(names[row - 1]));
        EXPECT_EQ(Cell(limits, row, 2), QStringLiteral("0.0000"));
        EXPECT_EQ(Cell(limits, row, 3), QString::fromLatin1(units[row - 1]));
        EXPECT_EQ(Cell(limits, row, 5), QString::fromLatin1(units[row - 1]));
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(Editable(limits, row, column), column >= 2) << column;
    }
    // The default texts, the temperature shown as degrees.
    EXPECT_EQ(Cell(config, 20, 1), kTemperatureText);
    EXPECT_EQ(Cell(config1, 5, 1), QStringLiteral("Average"));
    EXPECT_EQ(Cell(t().TestReportTempGrid, 9, 3), QStringLiteral("Valmora Instrument"));
    EXPECT_EQ(Cell(t().TestReportTempGrid, 14, 3), QStringLiteral("Version:1.191004"));
    EXPECT_EQ(t().TestReportMethodGroup->items(), (QStringList{"Average", "Sampling"}));
}

TEST_F(ReportConfigPage, ATypedLimitIsRewrittenInTheUnitThatSuitsIt)
{
    const struct {
        int row;
        int column;
        const char *typed;
        const char *shown;
        const char *unit;
    } cases[] = {
        {1, 2, "1500", "1.5000", "W"}, {1, 2, "2500", "2.5000", "kW"}, {2, 4, "50", "50.000", "V"},
        {9, 2, "1234", "999.99", "S"}, {8, 4, "12.345", "12.35", "%"}, {3, 4, "", "0.0000", "mA"},
    };
    QTableWidget *limits = t().ReportLimitGrid;
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " in row " + std::to_string(k.row));
        TypeLimit(k.row, k.column, QString::fromLatin1(k.typed));
        EXPECT_EQ(Cell(limits, k.row, k.column), QString::fromLatin1(k.shown));
        EXPECT_EQ(Cell(limits, k.row, k.column + 1), QString::fromLatin1(k.unit));
        EXPECT_EQ(form->report.LimitEditPending, (std::array<bool, 2>{}));
    }
    // Leaving the cell takes the value as Enter does; 1000 keeps the number format of the last
    // rewritten limit, four decimals.
    QLineEdit *edit = OpenEditor<QLineEdit>(4, 2);
    ASSERT_NE(edit, nullptr);
    Type(edit, QStringLiteral("1000"));
    DoAction(t().TestReportNoEdit, QAccessibleActionInterface::setFocusAction());
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return Cell(limits, 4, 2) == QStringLiteral("1000.0000"); }, 2000))
        << Cell(limits, 4, 2).toStdString();
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(ReportConfigPage, UnitNaMakesTheLimitNaAndReadOnlyUntilAUnitIsChosenAgain)
{
    QTableWidget *limits = t().ReportLimitGrid;
    TypeLimit(1, 2, QStringLiteral("5"));
    ChooseUnit(1, 3, QStringLiteral("n/a"));
    EXPECT_EQ(Cell(limits, 1, 2), QStringLiteral("n/a"));
    EXPECT_EQ(Cell(limits, 1, 3), QStringLiteral("n/a"));
    EXPECT_FALSE(Editable(limits, 1, 2));
    EXPECT_EQ(OpenEditor<QLineEdit>(1, 2), nullptr);
    EXPECT_TRUE(Editable(limits, 1, 4)); // the other side keeps its limit

    ChooseUnit(1, 3, QStringLiteral("kW"));
    EXPECT_EQ(Cell(limits, 1, 2), QStringLiteral("0.0000"));
    EXPECT_EQ(Cell(limits, 1, 3), QStringLiteral("kW"));
    EXPECT_TRUE(Editable(limits, 1, 2));
    // Rows without a unit offer only "n/a" and the empty unit.
    QComboBox *combo = OpenEditor<QComboBox>(6, 5);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("n/a"));
    EXPECT_EQ(combo->itemText(1), QString());
}

// Re-picking the unit a limit already has keeps the limit; a loaded limit longer than the editor
// allows is kept whole when its cell is merely entered and left.
TEST_F(ReportConfigPage, ALimitChangesOnlyWhenTheUserChangesIt)
{
    QTableWidget *limits = t().ReportLimitGrid;
    TypeLimit(1, 2, QStringLiteral("5"));
    ASSERT_EQ(Cell(limits, 1, 2), QStringLiteral("5.0000"));
    ChooseUnit(1, 3, QStringLiteral("mW"));
    EXPECT_EQ(Cell(limits, 1, 2), QStringLiteral("5.0000"));
    EXPECT_EQ(Cell(limits, 1, 3), QStringLiteral("mW"));

    form->SetReportCell(limits, 2, 4, QStringLiteral("0.123456"));
    QLineEdit *edit = OpenEditor<QLineEdit>(2, 4);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("0.123456"));
    PressKey(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(limits, 2, 4), QStringLiteral("0.123456"));
}

// A limit cell written through its accessible interface (as a screen reader or a test tool does)
// takes the editors' rules: the value is rewritten, a unit outside the row's list and a value that is
// no number are refused, and nothing changes while a test runs or the page is locked.
TEST_F(ReportConfigPage, AnAccessibleWriteIntoALimitCellTakesTheEditorsRules)
{
    QTableWidget *limits = t().ReportLimitGrid;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(limits);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    const auto write = [&](int row, int column, const char *text) {
        QAccessibleInterface *cell = grid->tableInterface()->cellAt(row, column);
        ASSERT_NE(cell, nullptr) << row << "," << column;
        cell->setText(QAccessible::Value, QString::fromLatin1(text));
        QApplication::processEvents();
    };
    const auto side = [&](int row, int column) {
        return (Cell(limits, row, column) + QLatin1Char(' ') + Cell(limits, row, column + 1)).toStdString();
    };
    const struct {
        int row;
        int column;
        const char *written;
        const char *after; // value and unit of the side
    } cases[] = {
        {1, 2, "0,5", "0.5000 mW"}, // the decimal comma, rewritten as a typed limit
        {1, 3, "mw", "0.5000 mW"},  // no unit of the row: refused
        {1, 2, "1500", "1.5000 W"}, // moved to the prefix that suits it
        {1, 2, "abc", "1.5000 W"},  // no number: refused, not taken for 0
        {1, 3, "kW", "0.0000 kW"},  // a unit chosen as from the list
        {1, 3, "kW", "0.0000 kW"},  // the same unit again: nothing changes
        {3, 4, "2,25", "2.2500 mA"}, {3, 5, "n/a", "n/a n/a"},
        {3, 4, "7", "n/a n/a"}, // a side without a limit takes no value
        {9, 2, "1234", "999.99 S"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.written) + " into " + std::to_string(k.row) + "," + std::to_string(k.column));
        write(k.row, k.column, k.written);
        EXPECT_EQ(side(k.row, k.column % 2 == 0 ? k.column : k.column - 1), k.after);
    }
    write(1, 1, "Watts");
    EXPECT_EQ(Cell(limits, 1, 1), QStringLiteral("Power"));

    // Locked: while a test runs, and while the configuration panel is disabled.
    form->cycle.Measuring = true;
    write(1, 2, "9");
    write(1, 3, "W");
    EXPECT_EQ(side(1, 2), "0.0000 kW");
    form->cycle.Measuring = false;
    t().TestReportConfigTestReportPanel->setEnabled(false);
    write(1, 2, "9");
    EXPECT_EQ(side(1, 2), "0.0000 kW");
    t().TestReportConfigTestReportPanel->setEnabled(true);
    write(1, 2, "9");
    EXPECT_EQ(side(1, 2), "9.0000 kW");
}

TEST_F(ReportConfigPage, StopTimeFieldsWarnWithTheirTextsAndTakeTheFocusBack)
{
    const std::string mm = "Warning| ''MM'' over  range!  0 <= MM  < 60 !";
    const std::string ss = "Warning| ''SS'' over  range!  0 <= SS  < 60 !";
    // Leaving a field with a value out of range: the warning, the focus back, the entry rejected.
    Type(t().ReportStopMMEdit, QStringLiteral("60"));
    DoAction(t().ReportStopSSEdit, QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(platform.messages(), (Lines{mm}));
    EXPECT_TRUE(t().ReportStopMMEdit->hasFocus());
    EXPECT_TRUE(form->EntryRejected);
    // Save does nothing while an entry is rejected, and leaves it rejected.
    platform.fileNames.push_back(at("Never"));
    Press(t().TestReportConfigSaveBtn);
    EXPECT_EQ(platform.fileDialogs.size(), 0u);
    EXPECT_TRUE(form->EntryRejected);
    platform.fileNames.clear();
    // A good value clears it when the field is left.
    Type(t().ReportStopMMEdit, QStringLiteral("59"));
    DoAction(t().ReportStopHHEdit, QAccessibleActionInterface::setFocusAction());
    EXPECT_FALSE(form->EntryRejected);

    // Enter checks without touching the rejection; a good value moves on to the group.
    platform.clearRecords();
    Type(t().ReportStopSSEdit, QStringLiteral("75"));
    form->EntryRejected = true;
    PressKey(t().ReportStopSSEdit, Qt::Key_Return);
    EXPECT_EQ(platform.messages(), (Lines{ss}));
    EXPECT_TRUE(form->EntryRejected);
    Type(t().ReportStopSSEdit, QStringLiteral("5"));
    PressKey(t().ReportStopSSEdit, Qt::Key_Return);
    EXPECT_TRUE(t().ReportStopTimeGroup->hasFocus());
    form->EntryRejected = false;

    // Empty fields and 9999 hours pass. Hours are four characters at most, so 10000 cannot be typed.
    platform.clearRecords();
    Type(t().ReportStopHHEdit, QStringLiteral("9999"));
    PressKey(t().ReportStopHHEdit, Qt::Key_Return);
    Type(t().ReportStopSSEdit, QString());
    PressKey(t().ReportStopSSEdit, Qt::Key_Return);
    Type(t().ReportStopHHEdit, QStringLiteral("10000"));
    EXPECT_EQ(t().ReportStopHHEdit->text(), QStringLiteral("1000"));
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(ReportConfigPage, TheMethodSetsItsStopTimeAndTheMethodRow)
{
    RadioGroup *method = t().TestReportMethodGroup;
    DoAction(method->button(1), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(form->report.ReportMethod, 1);
    EXPECT_EQ(Cell(t().TestReportConfig1Grid, 5, 1), QStringLiteral("Sampling"));
    EXPECT_EQ(t().ReportStopHHEdit->text() + ":" + t().ReportStopMMEdit->text() + ":" + t().ReportStopSSEdit->text(),
              QStringLiteral("0:15:0"));
    DoAction(method->button(0), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(form->report.ReportMethod, 0);
    EXPECT_EQ(Cell(t().TestReportConfig1Grid, 5, 1), QStringLiteral("Average"));
    EXPECT_EQ(t().ReportStopMMEdit->text(), QStringLiteral("20"));
}

TEST_F(ReportConfigPage, SavedConfigurationLoadsBackIntoEveryControl)
{
    // A configuration unlike the defaults, partly through the page's controls.
    Type(t().TestReportNoEdit, QStringLiteral("R-7"));
    DoAction(t().TestReportMethodGroup->button(1), QAccessibleActionInterface::toggleAction());
    Type(t().ReportStopHHEdit, QStringLiteral("5"));
    Type(t().ReportStopMMEdit, QStringLiteral("7"));
    Type(t().ReportStopSSEdit, QStringLiteral("9"));
    DoAction(t().TestReportConfigTestReportPanel, QAccessibleActionInterface::setFocusAction());
    form->SetReportCell(t().TestReportConfig1Grid, 8, 1, QStringLiteral("Ada Lovelace"));
    form->SetReportCell(t().TestReportConfigGrid, 2, 1, QString());
    form->SetReportCell(t().TestReportConfigGrid, 7, 1, QString::fromUtf8("M\xC3\xBCller charger"));
    TypeLimit(1, 2, QStringLiteral("1500"));
    ChooseUnit(2, 5, QStringLiteral("n/a"));
    TypeLimit(9, 4, QStringLiteral("0.5"));
    SettingControls &s = form->reportSet;
    s.MeasMode->setItemIndex(2);
    s.SyncSourceSetup->setItemIndex(1);
    s.THDSetup->setItemIndex(1);
    s.AVGSetup->setItemIndex(3);
    s.MaxHold->setItemIndex(0);
    s.VoltRange->setItemIndex(4);
    s.CurrentRange->setItemIndex(9);
    s.CTCheck->setChecked(true);
    {
        const QSignalBlocker quiet(s.CTEdit);
        s.CTEdit->setText(QStringLiteral("2.500"));
    }
    form->skipUi.CurrentRangeConfig->setChecked(3, false);
    const std::vector<std::string> saved = snapshot();

    platform.fileNames.push_back(at("Bench.txt"));
    Press(t().TestReportConfigSaveBtn);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].caption, QStringLiteral("Save Test Report Configuration Data"));
    EXPECT_EQ(platform.fileDialogs[0].folder, folder);
    const std::string text = ReadAll(at("Bench_ReportConfig.txt"));
    EXPECT_NE(text.find("\r\nTemperature:" + kTemperatureBytes + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nStopTime:0005:07:09\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nFullName:Ada Lovelace\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAddress:(null)\r\n"), std::string::npos);
    // Every line ends in CR LF on disk: 51 lines, as many CRs as LFs.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 51);
    EXPECT_NE(text.find("    1                Power    1.5000      W"), std::string::npos);

    Press(t().TestReportConfigNewBtn);
    EXPECT_NE(snapshot(), saved);
    EXPECT_EQ(t().ReportStopMMEdit->text(), QStringLiteral("20"));
    meter.clear();
    platform.fileNames.push_back(at("Bench_ReportConfig.txt"));
    Press(t().TestReportConfigLoadBtn);
    EXPECT_EQ(platform.fileDialogs.back().caption, QStringLiteral("Open Test Report Configuration Data"));
    EXPECT_EQ(snapshot(), saved);
    EXPECT_TRUE(platform.messages().empty()) << platform.messages().front();
    // The set-up went to the meter, and the System Configuration page follows the report's.
    const Lines sent = meter.lines();
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":VOLTAGE:RANGE 300.0V"), sent.end());
    EXPECT_EQ(form->mainSet.AVGSetup->itemIndex(), 3);
    EXPECT_EQ(form->mainSet.CTEdit->text(), QStringLiteral("2.500"));
}

TEST_F(ReportConfigPage, SaveAsksBeforeOverwritingAndCancelKeepsTheOldFile)
{
    WriteAll(at("Old_ReportConfig.txt"), "old");
    platform.answers.push_back(false);
    platform.fileNames.push_back(at("Old_ReportConfig.txt"));
    Press(t().TestReportConfigSaveBtn);
    EXPECT_EQ(platform.messages(), (Lines{"Warning|Overwrite the exists file !"}));
    EXPECT_EQ(ReadAll(at("Old_ReportConfig.txt")), "old");
    platform.answers.push_back(true);
    platform.fileNames.push_back(at("Old"));
    Press(t().TestReportConfigSaveBtn);
    EXPECT_NE(ReadAll(at("Old_ReportConfig.txt")).find("**********END**********"), std::string::npos);
    // The dialog proposes the name chosen last.
    EXPECT_EQ(platform.fileDialogs.back().fileName, QStringLiteral("Old_ReportConfig.txt"));
}

TEST_F(ReportConfigPage, AHandWrittenFileLoads)
{
    const std::string text =
        "**********ReportConfiguration**********\r\n"
        "TestReportNo:HW-1\r\n"
        "StopTime:00x1:ab:05\r\n"
        "=====Customer=====\r\nName:Acme Ltd\r\nAddress:1 Road\r\n(null)\r\n"
        "=====UnitUnderTest=====\r\nManufacturer:A\r\nDescription:B\r\nModel:C\r\nSerialNumber:D\r\n"
        "RatedVoltage:E\r\nRatedFrequency:F\r\nDocumentation_Ref:G\r\n"
        "=====TestConditions=====\r\nTime_of_Test:H\r\nTestVoltage:I\r\nTestFrequency:J\r\n"
        "VoltageDistortion:K\r\nVoltageCrestFactor:L\r\nTemperature:M\r\nHumidity:N\r\n"
        "=====Issuer=====\r\nName:O\r\nAddress:P\r\nQ\r\nDate_of_issue:R\r\nTestMethod:Sampling\r\n"
        "=====TestOfficer=====\r\nFullName:S T\r\n"
        "=====Limit=====\r\n"
        "Item Function Max.Limit Unit Min.Limit Unit\r\n"
        "1 Power 2.0000 W n/a n/a\r\n2 Voltage 0.0000 V 0.0000 V\r\n3 Current 0.0000 mA 0.0000 mA\r\n"
        "4 Frequency 0.0000 Hz 0.0000 Hz\r\n5 PowerFactor 0.0000 (null) 0.0000 (null)\r\n"
        "6 VoltageCrestFactor 0.0000 (null) 0.0000 (null)\r\n7 CurrentCrestFactor 0.0000 (null) 0.0000 (null)\r\n"
        "8 VoltageTHD 0.0000 % 0.0000 %\r\n9 ResultInterval 0.0000 S 0.0000 S\r\n"
        "**********SystemConfiguration**********\r\n"
        "MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average PTState "
        "PTRatio CTState CTRatio ShowLCDScreen DisplayPage MaxHold V/A_RangeSkippingConfig VoltageConfig "
        "CurrentConfig\r\n"
        "AC CF3 300V 5A V Off Off IEC 2 Off 1.000 Off 1.000 On Measurement Off Off (null) (null)\r\n"
        "**********END**********\r\n";
    WriteAll(at("Hand_ReportConfig.txt"), text);
    platform.fileNames.push_back(at("Hand_ReportConfig.txt"));
    Press(t().TestReportConfigLoadBtn);
    EXPECT_TRUE(platform.messages().empty()) << platform.messages().front();
    EXPECT_EQ(t().TestReportNoEdit->text(), QStringLiteral("HW-1"));
    EXPECT_EQ(t().ReportStopHHEdit->text() + ":" + t().ReportStopMMEdit->text() + ":" + t().ReportStopSSEdit->text(),
              QStringLiteral("0:15:5"));
    EXPECT_EQ(Cell(t().TestReportConfigGrid, 3, 1), QString());
    EXPECT_EQ(Cell(t().TestReportConfig1Grid, 3, 1), QStringLiteral("Q"));
    EXPECT_EQ(Cell(t().TestReportConfig1Grid, 8, 1), QStringLiteral("S T"));
    EXPECT_EQ(t().TestReportMethodGroup->itemIndex(), 1);
    EXPECT_EQ(Cell(t().ReportLimitGrid, 1, 4), QStringLiteral("n/a"));
    EXPECT_FALSE(Editable(t().ReportLimitGrid, 1, 4));
    EXPECT_EQ(form->reportSet.VoltRange->itemIndex(), 4);

    // A method the program does not know runs an Average test, and the method row says so; a
    // second address line that only looks like a marker is an address.
    std::string edited = text;
    edited.replace(edited.find("TestMethod:Sampling"), 19, "TestMethod:sampling");
    edited.replace(edited.find("1 Road\r\n(null)"), 14, "1 Road\r\n=====Building B=====");
    WriteAll(at("Edited_ReportConfig.txt"), edited);
    ASSERT_TRUE(TestPlatform::waitUntil(
        [&] { return t().TestReportConfigLoadBtn->isEnabled() && form->ui.ZEMPage->isEnabled(); }, 15000));
    platform.fileNames.push_back(at("Edited_ReportConfig.txt"));
    Press(t().TestReportConfigLoadBtn);
    EXPECT_TRUE(platform.messages().empty()) << platform.messages().front();
    EXPECT_EQ(t().TestReportMethodGroup->itemIndex(), 0);
    EXPECT_EQ(form->report.ReportMethod, 0);
    EXPECT_EQ(Cell(t().TestReportConfig1Grid, 5, 1), QStringLiteral("Average"));
    EXPECT_EQ(Cell(t().TestReportConfigGrid, 3, 1), QStringLiteral("=====Building B====="));
}

TEST_F(ReportConfigPage, BadFilesAreRefusedWithTheirReasonAndChangeNothing)
{
    // A good file to spoil.
    platform.fileNames.push_back(at("Good.txt"));
    Press(t().TestReportConfigSaveBtn);
    const std::string good = ReadAll(at("Good_ReportConfig.txt"));
    ASSERT_FALSE(good.empty());
    const auto replaced = [&good](const std::string &from, const std::string &to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::string("no such text") : text.replace(at, from.size(), to);
    };
    Press(t().TestReportConfigNewBtn);
    TypeLimit(1, 2, QStringLiteral("3"));
    const std::vector<std::string> before = snapshot();

    const struct {
        const char *name;
        std::string text;
        const char *why;
    } cases[] = {
        {"Cut_ReportConfig.txt", good.substr(0, good.size() / 2), "the Limit section ends within limit row"},
        {"Label_ReportConfig.txt", replaced("Manufacturer:", "Maker:"), "where a line beginning \"Manufacturer:\""},
        {"Unit_ReportConfig.txt", replaced("Power    0.0000     mW", "Power    0.0000     mX"),
         "is no unit of \"Power\""},
        {"Values_ReportConfig.txt", replaced("\n**********END", " x\n**********END"), "has 20 values instead of 19"},
        {"Empty_ReportConfig.txt", "", "is missing"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        WriteAll(at(k.name), k.text);
        platform.clearRecords();
        meter.clear();
        platform.fileNames.push_back(at(k.name));
        Press(t().TestReportConfigLoadBtn);
        const Lines messages = platform.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("Warning|File content Error !\n" + at(k.name).toStdString() + "\n", 0), 0u)
            << messages[0];
        EXPECT_NE(messages[0].find(k.why), std::string::npos) << messages[0];
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(meter.lines().empty());
        EXPECT_FALSE(form->LoadParaPanel->isVisible());
        EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    }
    // A name without "ReportConfig" before its extension is refused before it is read.
    platform.clearRecords();
    platform.fileNames.push_back(at("Good.txt"));
    Press(t().TestReportConfigLoadBtn);
    EXPECT_EQ(platform.messages(), (Lines{"Warning|File name format Error !"}));
    EXPECT_EQ(snapshot(), before);
}

// A step of the defaults the meter never confirms ends the sequence there: the off-line warning and
// nothing sent after it.
TEST_F(ReportConfigPage, DefaultStopsAtAStepTheMeterDoesNotConfirm)
{
    form->settings.KnownFilter = 0; // the meter is known to filter; the test's set-up does not
    meter.answer(":FILTER?", "2");
    meter.answer(":VOLTAGE:RANGE?", "600.0E+0");
    meter.answer(":CURRENT:RANGE?", "20.000E+0");
    meter.clear();
    Press(t().TestReportConfigDefaultBtn);
    const Lines lines = meter.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), ":FILTER?");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ":FILTER 0"), 4);
    EXPECT_EQ(platform.messages(), (Lines{"Warning|''ZEM-4410'' Connection Off-Line !"}));
    // The texts were renewed before the meter was asked anything.
    EXPECT_EQ(Cell(t().TestReportConfigGrid, 1, 1), QStringLiteral("Durevided Edar Ad"));
}

// Switching between the report's tabs: the range timer rests while the System tab is in front and
// runs again on the Report tab; a settling wait under way is called off.
TEST_F(ReportConfigPage, TabChangesStopAndStartTheRangeTimerAndEndASettlingWait)
{
    QTabWidget *config = t().TestReportConfigPage;
    form->WarnRangeTimer->start();
    form->RangeSettlePending = true;
    form->RangeSettleLimit = 5;
    form->WarnRangeTimer->setInterval(1000);
    form->reportSet.Panel->setEnabled(false);
    config->setCurrentWidget(t().TestReportConfigSystemTab);
    EXPECT_FALSE(form->WarnRangeTimer->isActive());
    EXPECT_FALSE(form->RangeSettlePending);
    EXPECT_EQ(form->RangeSettleLimit, 1);
    EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
    EXPECT_TRUE(form->reportSet.Panel->isEnabled());

    form->WarnTimerSuspended = true;
    config->setCurrentWidget(t().TestReportConfigReportTab);
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
    EXPECT_FALSE(form->WarnTimerSuspended);

    // Away to the results while the System tab is in front: the timer rests, and back on the
    // results it runs.
    config->setCurrentWidget(t().TestReportConfigSystemTab);
    t().TestReportPage->setCurrentWidget(t().TestReportMeasureResultTab);
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
    t().TestReportPage->setCurrentWidget(t().TestReportConfigurationTab);
    EXPECT_FALSE(form->WarnRangeTimer->isActive());

    // Off-line, nothing follows the tabs.
    form->link.Connected = false;
    t().TestReportPage->setCurrentWidget(t().TestReportMeasureResultTab);
    EXPECT_FALSE(form->WarnRangeTimer->isActive());
}

} // namespace
