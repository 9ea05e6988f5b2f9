// The plain settings of the System Configuration page against a meter on a loopback link: what is
// sent for each choice, what confirms it, what the window shows then, and what happens when the
// meter never confirms.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/meter_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";
const QColor kLime(0x00, 0xff, 0x00), kRed(Qt::red), kGrey(0x80, 0x80, 0x80);

QColor TextColour(QWidget *w)
{
    w->ensurePolished();
    return w->palette().color(QPalette::WindowText);
}

void PressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Which control of a set a row works on.
struct Control {
    RadioGroup *SettingControls::*radio = nullptr;
    QCheckBox *SettingControls::*check = nullptr;
    bool displayPage = false;
};

// Chooses an item as a user does: a radio button or the check box through its accessibility
// interface; the combo box's list is opened through it and the item taken with the keys.
void Choose(SettingControls &set, const Control &c, int item)
{
    if (c.radio) {
        DoAction((set.*c.radio)->button(item), QAccessibleActionInterface::toggleAction());
    } else if (c.check) {
        if ((set.*c.check)->isChecked() != (item == 1))
            DoAction(set.*c.check, QAccessibleActionInterface::toggleAction());
    } else {
        // Open the list, move to the item, take it with Enter.
        DoAction(set.DisplayPage, QAccessibleActionInterface::showMenuAction());
        QAbstractItemView *list = set.DisplayPage->view();
        ASSERT_TRUE(list->isVisible());
        for (int guard = 0; list->currentIndex().row() != item && guard < 10; ++guard)
            PressKey(list, list->currentIndex().row() < item ? Qt::Key_Down : Qt::Key_Up);
        PressKey(list, Qt::Key_Return);
        ASSERT_FALSE(list->isVisible());
    }
}

// Shows an item as code does, running no handler.
void Show(SettingControls &set, const Control &c, int item)
{
    if (c.radio) {
        (set.*c.radio)->setItemIndex(item);
    } else if (c.check) {
        const QSignalBlocker quiet(set.*c.check);
        (set.*c.check)->setChecked(item == 1);
    } else {
        const QSignalBlocker quiet(set.DisplayPage);
        set.DisplayPage->setCurrentIndex(item);
    }
}

class Settings : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        // A meter whose set-up is what the page shows at start.
        SettingCache &known = form->settings;
        known.KnownMode = 1;
        known.KnownModeRead = true;
        known.KnownFilter = 1;
        known.KnownAutoZero = 1;
        known.KnownThd = 2;
        known.KnownAverage = 1;
        known.KnownMaxHold = 1;
        known.KnownPtRatio = 1000;
        known.KnownCtRatio = 1000;
        form->cycle.HarmonicsOff = true;
    }

    // Back on line after a test made the window report the link lost.
    void reconnect()
    {
        form->link.Connected = true;
        form->OffLineReported = false;
        form->UnlockOnLinePanels();
        platform.clearRecords();
    }

    void typeRatio(QLineEdit *edit, const QString &text)
    {
        DoAction(edit, QAccessibleActionInterface::setFocusAction());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
        ASSERT_EQ(edit->text(), text);
    }
};

TEST_F(Settings, EveryPlainSettingIsSentOnceAndReadBackUntilConfirmed)
{
    using SC = SettingControls;
    using Status = std::function<void(const StatusLabels &)>;
    auto text = [](QLabel *StatusLabels::*label, const char *expected) -> Status {
        return [=](const StatusLabels &s) { EXPECT_EQ((s.*label)->text().toStdString(), expected); };
    };
    auto colour = [](QLabel *StatusLabels::*label, QColor expected) -> Status {
        return [=](const StatusLabels &s) { EXPECT_EQ(TextColour(s.*label), expected); };
    };
    struct Row {
        Control control;
        int SettingCache::*known;
        int item;          // the choice made, other than what the meter has
        const char *line;  // its setting line; the query is the command with "?"
        const char *reply; // the reply that confirms it
        Status shows;      // on both System Status areas once confirmed
        Status before;     // what they showed before
        int other;         // a second choice, which the meter never confirms
        const char *otherLine;
    };
    using L = StatusLabels;
    // clang-format off
    const Row rows[] = {
        {{&SC::MeasMode}, &SettingCache::KnownMode, 2, ":MODE ACDC", "ACDC",
         text(&L::MeasModeStatusLab, "AC+DC"), text(&L::MeasModeStatusLab, "AC"), 0, ":MODE DC"},
        {{&SC::SyncSourceSetup}, &SettingCache::KnownSync, 1, ":SYNCHRONIZE CURR", "CURR",
         nullptr, nullptr, 2, ":SYNCHRONIZE OFF"},
        {{&SC::FilterSetup}, &SettingCache::KnownFilter, 0, ":FILTER 1", "1",
         colour(&L::FilterStatusLab, kLime), colour(&L::FilterStatusLab, kGrey), 1, ":FILTER 0"},
        {{&SC::AutoZeroSetup}, &SettingCache::KnownAutoZero, 0, ":ZERO 1", "1",
         nullptr, nullptr, 1, ":ZERO 0"},
        {{&SC::CFSetup}, &SettingCache::KnownCrestFactor, 1, ":CFACTOR 6", "6",
         text(&L::CFStatusLab, "CF6"), text(&L::CFStatusLab, "CF3"), 0, ":CFACTOR 3"},
        {{&SC::THDSetup}, &SettingCache::KnownThd, 1, ":HARMONICS:THD TOT", "TOT",
         nullptr, nullptr, 0, ":HARMONICS:THD FUND"},
        {{&SC::AVGSetup}, &SettingCache::KnownAverage, 4, ":MEASURE:AVERAGING:COUNT 16", "16",
         text(&L::AvgStatusLab, "AVG-16"), text(&L::AvgStatusLab, "AVG-64"), 6, ":MEASURE:AVERAGING:COUNT 64"},
        {{&SC::MaxHold}, &SettingCache::KnownMaxHold, 0, ":MEASURE:MHOLD 1", "1",
         colour(&L::MaxHoldStatusLab, kRed), colour(&L::MaxHoldStatusLab, kGrey), 1, ":MEASURE:MHOLD 0"},
        {{nullptr, &SC::PTCheck}, &SettingCache::KnownPtState, 1, ":SCALING:PT:STATE 1", "1",
         colour(&L::PTStatusLab, kLime), colour(&L::PTStatusLab, kGrey), 0, ":SCALING:PT:STATE 0"},
        {{nullptr, &SC::CTCheck}, &SettingCache::KnownCtState, 1, ":SCALING:CT:STATE 1", "1",
         colour(&L::CTStatusLab, kLime), colour(&L::CTStatusLab, kGrey), 0, ":SCALING:CT:STATE 0"},
        {{&SC::ShowLCDScreen}, &SettingCache::KnownLcd, 1, ":SYSTem:LCD 0", "0",
         nullptr, nullptr, 0, ":SYSTem:LCD 1"},
        {{nullptr, nullptr, true}, &SettingCache::KnownDisplayPage, 1, ":DISPlAY:PAGE ENLA", "ENLA",
         nullptr, nullptr, 2, ":DISPlAY:PAGE INTE"},
    };
    // clang-format on
    SettingControls &set = form->mainSet;
    for (const Row &row : rows) {
        const std::string line = row.line;
        const std::string query = line.substr(0, line.find(' ')) + "?";
        SCOPED_TRACE(line);
        if (row.before)
            for (const StatusLabels &s : form->statusSets)
                row.before(s);

        meter.clear();
        Choose(set, row.control, row.item);
        EXPECT_EQ(meter.lines(), (Lines{line, query}));
        EXPECT_EQ(form->link.LastReply, row.reply);
        EXPECT_EQ(form->settings.*row.known, row.item);
        EXPECT_EQ(form->link.RetryCount, 0);
        EXPECT_TRUE(set.Panel->hasFocus());
        if (row.shows)
            for (const StatusLabels &s : form->statusSets)
                row.shows(s);

        // The meter has it: choosing it again sends nothing.
        Show(set, row.control, row.other);
        meter.clear();
        Choose(set, row.control, row.item);
        EXPECT_EQ(meter.lines(), Lines{});

        // A meter that never confirms: the pair goes out four times, then the link counts as lost.
        // The choice is taken as known all the same, and the status areas keep what they showed.
        meter.answer(query, "?");
        meter.clear();
        Choose(set, row.control, row.other);
        const std::string otherLine = row.otherLine;
        EXPECT_EQ(meter.lines(), (Lines{otherLine, query, otherLine, query, otherLine, query, otherLine, query}));
        EXPECT_GE(form->link.RetryCount, 3);
        EXPECT_EQ(platform.messages(), Lines{kOffLine});
        EXPECT_FALSE(form->link.Connected);
        EXPECT_EQ(form->settings.*row.known, row.other);
        if (row.shows)
            for (const StatusLabels &s : form->statusSets)
                row.shows(s);
        meter.answer(query, "");
        reconnect();
    }
}

TEST_F(Settings, TheMetersOwnNamesConfirmTheLastTwoDisplayPages)
{
    QComboBox *page = form->mainSet.DisplayPage;
    EXPECT_FALSE(page->isEditable());
    Show(form->mainSet, {nullptr, nullptr, true}, 4);
    form->settings.KnownDisplayPage = 4;

    // "SETU" is what the page is set with, not how the meter names it back.
    platform.clearRecords();
    Choose(form->mainSet, {nullptr, nullptr, true}, 5);
    EXPECT_EQ(meter.lines().size(), 8U);
    const std::vector<int> sleeps = platform.sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100), 1) << "only before the first read";
    reconnect();

    form->settings.KnownDisplayPage = 4;
    Show(form->mainSet, {nullptr, nullptr, true}, 4);
    for (auto [item, line, reply] :
         {std::tuple{5, ":DISPlAY:PAGE SETU", "SETUP"}, std::tuple{6, ":DISPlAY:PAGE SETUP_1", "SETUP1"}}) {
        meter.answer(":DISPlAY:PAGE?", reply);
        meter.clear();
        platform.clearRecords();
        Choose(form->mainSet, {nullptr, nullptr, true}, item);
        EXPECT_EQ(meter.lines(), (Lines{line, ":DISPlAY:PAGE?"})) << item;
        EXPECT_EQ(form->settings.KnownDisplayPage, item);
        EXPECT_EQ(form->link.RetryCount, 0) << item;
        EXPECT_EQ(platform.sleeps(), (std::vector<int>{200, 200, 100})) << item;
    }
}

TEST_F(Settings, AScalingRatioIsKnownOnlyOnceTheMeterConfirmsItsThousandths)
{
    QLineEdit *pt = form->mainSet.PTEdit;
    QLineEdit *ct = form->mainSet.CTEdit;
    EXPECT_EQ(pt->text(), QStringLiteral("1.000"));
    EXPECT_EQ(pt->maxLength(), 8);
    EXPECT_TRUE(pt->alignment() & Qt::AlignRight);

    // Enter sends; moving on to the page leaves the entry and finds the ratio known.
    meter.answer(":SCALING:PT:RATIO?", "2.500");
    typeRatio(pt, QStringLiteral("2.5"));
    PressKey(pt, Qt::Key_Return);
    EXPECT_EQ(meter.lines(), (Lines{":SCALING:PT:RATIO 2.5", ":SCALING:PT:RATIO?"}));
    EXPECT_EQ(form->settings.KnownPtRatio, 2500);
    EXPECT_TRUE(form->mainSet.Panel->hasFocus());

    // 1.001 is 1001 thousandths, not what 1.001 * 1000 truncates to in floating point.
    meter.answer(":SCALING:PT:RATIO?", "1.001");
    typeRatio(pt, QStringLiteral("1.001"));
    meter.clear();
    DoAction(ct, QAccessibleActionInterface::setFocusAction()); // leaves the PT entry
    EXPECT_EQ(meter.lines(), (Lines{":SCALING:PT:RATIO 1.001", ":SCALING:PT:RATIO?"}));
    EXPECT_EQ(form->settings.KnownPtRatio, 1001);

    // 2.49 is 2490 thousandths, not the 2500 sent: four sends, the link is lost, the ratio not known.
    meter.answer(":SCALING:CT:RATIO?", "2.49");
    typeRatio(ct, QStringLiteral("2.5"));
    meter.clear();
    PressKey(ct, Qt::Key_Enter);
    EXPECT_EQ(meter.lines().size(), 8U);
    EXPECT_EQ(platform.messages(), Lines{kOffLine});
    EXPECT_EQ(form->settings.KnownCtRatio, 1000);
}

TEST_F(Settings, ARatioOutsideOneToTenThousandIsRefusedWithItsWarning)
{
    QLineEdit *pt = form->mainSet.PTEdit;
    QLineEdit *ct = form->mainSet.CTEdit;
    const std::string ptWarning = "Warning| ''PT'' over  range!  1 <= PT  < 10000 !";
    const std::string ctWarning = "Warning| ''CT'' over  range!  1 <= CT  < 10000 !";

    // Enter: refused, the entry keeps the focus, and the next Start is not held back.
    typeRatio(pt, QStringLiteral("0.5"));
    PressKey(pt, Qt::Key_Return);
    EXPECT_EQ(platform.messages(), Lines{ptWarning});
    EXPECT_TRUE(pt->hasFocus());
    EXPECT_FALSE(form->EntryRejected);
    typeRatio(pt, QString());

    // Leaving: refused, the focus comes back, and the next Start is held back.
    platform.clearRecords();
    typeRatio(ct, QStringLiteral("10000"));
    DoAction(form->mainSet.Panel, QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(platform.messages(), Lines{ctWarning});
    EXPECT_TRUE(ct->hasFocus());
    EXPECT_TRUE(form->EntryRejected);
    EXPECT_EQ(meter.lines(), Lines{});

    // The largest ratio taken; an accepted entry clears the hold.
    platform.clearRecords();
    typeRatio(ct, QStringLiteral("9999.999"));
    DoAction(form->mainSet.Panel, QAccessibleActionInterface::setFocusAction());
    EXPECT_FALSE(form->EntryRejected);
    EXPECT_EQ(meter.lines(), (Lines{":SCALING:CT:RATIO 9999.999", ":SCALING:CT:RATIO?"}));
    EXPECT_EQ(form->settings.KnownCtRatio, 9999999);

    // An empty entry is no entry: nothing is checked or sent, whichever way it is left.
    meter.clear();
    platform.clearRecords();
    typeRatio(pt, QString());
    PressKey(pt, Qt::Key_Return);
    DoAction(form->mainSet.Panel, QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(meter.lines(), Lines{});
    EXPECT_EQ(platform.messages(), Lines{});
}

TEST_F(Settings, HarmonicsOnTurnAveragingOneIntoTwoAndSendIt)
{
    SettingControls &set = form->mainSet;
    set.AVGSetup->setItemIndex(0);
    form->settings.KnownAverage = 0;

    // The meter is told the "2" the page now shows.
    Choose(set, {&SettingControls::THDSetup}, 0);
    EXPECT_EQ(meter.lines(), (Lines{":HARMONICS:THD FUND", ":HARMONICS:THD?", ":MEASURE:AVERAGING:COUNT 2",
                                    ":MEASURE:AVERAGING:COUNT?"}));
    EXPECT_EQ(set.AVGSetup->itemIndex(), 1);
    EXPECT_EQ(form->settings.KnownAverage, 1);
    EXPECT_FALSE(form->cycle.HarmonicsOff);

    // Choosing "1" again is turned back into the "2" the meter has: nothing to send.
    meter.clear();
    Choose(set, {&SettingControls::AVGSetup}, 0);
    EXPECT_EQ(set.AVGSetup->itemIndex(), 1);
    EXPECT_EQ(meter.lines(), Lines{});
    EXPECT_EQ(form->settings.KnownAverage, 1);
    EXPECT_EQ(form->link.RetryCount, 0);

    // Harmonics off again: the poller stops asking for them, and averaging 1 may be chosen.
    Choose(set, {&SettingControls::THDSetup}, 2);
    EXPECT_TRUE(form->cycle.HarmonicsOff);
    meter.clear();
    Choose(set, {&SettingControls::AVGSetup}, 0);
    EXPECT_EQ(set.AVGSetup->itemIndex(), 0);
    EXPECT_EQ(meter.lines(), (Lines{":MEASURE:AVERAGING:COUNT 1", ":MEASURE:AVERAGING:COUNT?"}));
}

TEST_F(Settings, OnTheReportPageTheReportsCopiesAreReadAndBothStatusAreasShowTheResult)
{
    form->ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
    form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
    form->testReport.TestReportPage->setCurrentIndex(1);
    form->testReport.TestReportConfigPage->setCurrentIndex(1);
    form->ReportMode = true;
    SettingControls &report = form->reportSet;
    // The main page's copy shows something else; only the report's counts now.
    form->mainSet.FilterSetup->setItemIndex(1);

    Choose(report, {&SettingControls::FilterSetup}, 0);
    EXPECT_EQ(meter.lines(), (Lines{":FILTER 1", ":FILTER?"}));
    EXPECT_EQ(form->settings.KnownFilter, 0);
    for (const StatusLabels &s : form->statusSets)
        EXPECT_EQ(TextColour(s.FilterStatusLab), kLime) << s.FilterStatusLab->objectName().toStdString();
    EXPECT_TRUE(report.Panel->hasFocus());
    EXPECT_EQ(form->mainSet.FilterSetup->itemIndex(), 1);
}

TEST_F(Settings, NoSettingCanBeChosenWhileARunPollsOrOffLine)
{
    form->cycle.Measuring = true;
    form->UpdateBusyControls();
    for (SettingControls *set : {&form->mainSet, &form->reportSet})
        EXPECT_FALSE(set->FilterSetup->button(0)->isEnabled());
    form->cycle.Measuring = false;
    form->UpdateBusyControls();
    for (SettingControls *set : {&form->mainSet, &form->reportSet})
        EXPECT_TRUE(set->FilterSetup->button(0)->isEnabled());

    form->GoOffLine();
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        EXPECT_FALSE(set->Panel->isEnabled());
        QAccessible::queryAccessibleInterface(set->FilterSetup->button(0))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
    }
    EXPECT_EQ(meter.lines(), Lines{});
}

} // namespace
