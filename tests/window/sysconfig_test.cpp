// Saving and loading the System Configuration page against a meter on a loopback link: the save
// name rule and its overwrite questions, what a save writes, and bad files that must change nothing
// on the page, in the list or on the wire.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "files/sysconfig_file.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/fake_meter.h"
#include "fixtures/file_text.h"
#include "fixtures/test_platform.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class SysConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form reads the platform when it is built, so both platform fields are set before
        // make_unique below.
        platform.sleepScale = 0.02;
        platform.lanPortNumber = meter.port();
        form = std::make_unique<TZEMForm>(platform);
        form->show();
        form->activateWindow();
        // The window must be active for the focus check at the end of the naming test to mean
        // anything.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->link.LinkType = 3;
        ASSERT_TRUE(form->ConnectLan("127.0.0.1"));
        form->UnlockOnLinePanels();
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        form->settings.KnownPtRatio = 1000;
        form->settings.KnownCtRatio = 1000;
        folder = QString::fromStdString(form->folders.SystemConfigFolder);
        // Every test counts or reads the files in this folder, so it has to exist before any save.
        ASSERT_TRUE(QDir(folder).exists());
    }

    // Builds a full path inside the configuration folder, so a test can name files by their bare
    // names.
    QString at(const QString &name) const { return folder + QLatin1Char('/') + name; }

    // Queues the name the fake save dialog will return, then presses Save. An empty name acts as a
    // cancelled dialog. If the save stops before its dialog opens, the queued name stays queued.
    void save(const QString &chosen)
    {
        platform.fileNames.push_back(chosen);
        Press(form->sysConfig.SysConfigSaveBtn);
    }

    // What a user sees of the set-up and the list, for telling whether a load changed anything.
    std::vector<std::string> snapshot() const
    {
        // Each entry is "objectName=value" or a bare cell text, so two snapshots compare as plain
        // lists and a failure shows which control moved.
        std::vector<std::string> seen;
        const SettingControls &s = form->mainSet;
        for (RadioGroup *group : {s.MeasMode, s.CFSetup, s.VoltRange, s.CurrentRange, s.SyncSourceSetup, s.FilterSetup,
                                  s.AutoZeroSetup, s.THDSetup, s.AVGSetup, s.MaxHold, s.ShowLCDScreen})
            seen.push_back(group->objectName().toStdString() + "=" + std::to_string(group->itemIndex()));
        for (QCheckBox *box : {s.VoltAutoCheckBox, s.CurrentAutoCheckBox, s.PTCheck, s.CTCheck, s.VAConfigCheckBox,
                               form->measure.LogCheck, form->measure.VoltCurrentGraph, form->measure.THDGraph})
            seen.push_back(box->objectName().toStdString() + "=" + std::to_string(box->isChecked()));
        for (QLineEdit *edit : {s.PTEdit, s.CTEdit, form->measure.LogTimeEdit, form->measure.LogFileNameEdit,
                                form->measure.IntegSetTimeHHEdit})
            seen.push_back(edit->objectName().toStdString() + "=" + edit->text().toStdString());
        seen.push_back("page=" + std::to_string(s.DisplayPage->currentIndex()));
        seen.push_back("title=" + form->sysConfig.TempSysConfigGroupBox->title().toStdString());
        seen.push_back("items=" + std::to_string(form->list.ListItemCount));
        // Rows are counted from 1 up to rowCount inclusive, which is the numbering ListCell takes;
        // column 1 holds each row's function name.
        for (int row = 1; row <= form->measure.ListMeasGrid->rowCount(); ++row)
            seen.push_back(form->ListCell(row, 1).toStdString());
        // The skip-range choices are part of what a load may change, so each checked state is
        // recorded by position.
        for (int index = 0; index < form->skipUi.CurrentRangeConfig->count(); ++index)
            seen.push_back(std::to_string(form->skipUi.CurrentRangeConfig->isChecked(index)));
        return seen;
    }

    // Members are destroyed in reverse order, so the form goes before the platform and the meter
    // it was built on.
    FakeMeter meter;
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
    QString folder;
};

TEST_F(SysConfigFile, SaveNamesTheFileByTheRuleAndAsksBeforeOverwriting)
{
    // One save attempt: the name picked in the dialog, the files already there, the yes/no answers
    // to overwrite questions, and what must be on disk afterwards.
    struct Case {
        const char *chosen;
        std::vector<const char *> existing; // files there before, each holding "old"
        // The answers are taken in order, one for each overwrite question.
        std::vector<bool> answers;
        // The number of overwrite questions the save is expected to ask.
        int questions;
        const char *written; // the file holding the set-up afterwards, nullptr for none
        std::vector<const char *> gone;
    };
    // The naming rule as traced by these cases: "Bench.txt" loses ".txt" and gains
    // "_SysConfig.txt". "Bench_SysConfig.txt" is kept as it is. "Bench.dat" keeps ".dat", because
    // only ".txt" is stripped, and becomes "Bench.dat_SysConfig.txt".
    const std::vector<Case> cases{
        {"Bench.txt", {}, {}, 0, "Bench_SysConfig.txt", {}},
        {"Bench_SysConfig.txt", {}, {}, 0, "Bench_SysConfig.txt", {}},
        {"Bench.dat", {}, {}, 0, "Bench.dat_SysConfig.txt", {}},
        {"Bench_SysConfig.txt", {"Bench_SysConfig.txt"}, {true}, 1, "Bench_SysConfig.txt", {}},
        {"Bench_SysConfig.txt", {"Bench_SysConfig.txt"}, {false}, 1, nullptr, {}},
        // The chosen name is another file than the one written: the question is about the file
        // written, and the chosen one stays as it was whatever the answers.
        {"Bench.txt", {"Bench.txt"}, {}, 0, "Bench_SysConfig.txt", {}},
        {"Bench.txt", {"Bench.txt", "Bench_SysConfig.txt"}, {true}, 1, "Bench_SysConfig.txt", {}},
        {"Bench.txt", {"Bench.txt", "Bench_SysConfig.txt"}, {false}, 1, nullptr, {}},
    };
    // Messages are recorded as "caption|text", with the spelling the form shows.
    const std::string question = "Warning|Overwrite the exists file !";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " with " + std::to_string(c.existing.size()) + " existing");
        // The folder is emptied and made again, so each case starts with exactly its own existing
        // files.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const char *name : c.existing)
            WriteAll(at(QString::fromLatin1(name)), "old");
        platform.clearRecords();
        platform.answers.assign(c.answers.begin(), c.answers.end());
        // The title is cleared so the check below can tell whether this save set it to the written
        // name.
        form->sysConfig.TempSysConfigGroupBox->setTitle(QString());

        save(at(QString::fromLatin1(c.chosen)));

        // One question is asked only when the file to be written already exists. A chosen file
        // that is not the written one never raises a question.
        EXPECT_EQ(platform.messages(), Lines(static_cast<std::size_t>(c.questions), question));
        for (const char *name : c.gone)
            EXPECT_FALSE(QFile::exists(at(QString::fromLatin1(name)))) << name;
        // When the overwrite is refused, the existing files keep their "old" text and the title
        // stays empty.
        if (c.written == nullptr) {
            for (const char *name : c.existing) {
                if (std::find(c.gone.begin(), c.gone.end(), name) == c.gone.end()) {
                    EXPECT_EQ(ReadAll(at(QString::fromLatin1(name))), "old") << name;
                }
            }
            EXPECT_EQ(form->sysConfig.TempSysConfigGroupBox->title(), QString());
            continue;
        }
        const std::string text = ReadAll(at(QString::fromLatin1(c.written)));
        // Whatever was written must read back as a well-formed configuration. Its File_Name line
        // holds the full path of the written file, not the chosen one.
        EXPECT_TRUE(zem::ReadSysConfigText(text).ok) << text;
        EXPECT_NE(text.find("File_Name:" + at(QString::fromLatin1(c.written)).toStdString() + "\r\n"),
                  std::string::npos);
        // Every line ends in CR LF on disk.
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
        // With equal counts of LF and CR, every LF has a CR to pair with, backing up the
        // first-line check above.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
        EXPECT_EQ(form->sysConfig.TempSysConfigGroupBox->title(), QString::fromLatin1(c.written));
        for (const char *name : c.existing) {
            if (std::string(name) != c.written) {
                EXPECT_EQ(ReadAll(at(QString::fromLatin1(name))), "old") << name;
            }
        }
        // The set drops the duplicate when the written file was already there. For the overwrite
        // case, {"Bench_SysConfig.txt"} plus itself gives one file, which matches one entry in the
        // folder.
        std::set<std::string> files(c.existing.begin(), c.existing.end());
        files.insert(c.written);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), static_cast<qsizetype>(files.size()));
    }
    // After the saves, focus is back on the System Configuration panel.
    EXPECT_TRUE(form->sysConfig.SysConfigPanel->hasFocus());
}

TEST_F(SysConfigFile, TheSaveDialogProposesTheLastChosenNameInTheConfigurationFolder)
{
    save(QString()); // cancelled: nothing written
    // This name lies outside the configuration folder, and nothing is written into that folder for
    // it.
    save(QStringLiteral("/elsewhere/dir/Rig7.txt"));
    ASSERT_EQ(platform.fileDialogs.size(), 2U);
    for (const Platform::FileDialog &d : platform.fileDialogs) {
        EXPECT_EQ(d.caption, QStringLiteral("Save System Configuration Data"));
        EXPECT_EQ(d.folder, folder);
        EXPECT_EQ(d.filter, QStringLiteral("Text (*.txt)"));
        EXPECT_EQ(d.defaultSuffix, QStringLiteral("txt"));
    }
    // The first dialog proposes no name. The third, checked below, proposes only "Rig7.txt" while
    // still opening in the configuration folder, not in /elsewhere/dir.
    EXPECT_EQ(platform.fileDialogs[0].fileName, QString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    save(QString());
    EXPECT_EQ(platform.fileDialogs.back().fileName, QStringLiteral("Rig7.txt"));
}

TEST_F(SysConfigFile, ARejectedRatioStopsTheSave)
{
    // An entry rejected when it was left and not corrected yet: the save does nothing, the hold stays.
    form->EntryRejected = true;
    // While the hold is set, the save returns before any dialog opens, and the hold is left in
    // place for the user to correct.
    save(at(QStringLiteral("Held.txt")));
    EXPECT_TRUE(form->EntryRejected);
    EXPECT_TRUE(platform.fileDialogs.empty());

    // A ratio outside the range found by the save's own check: its warning, no dialog, and the
    // next save is not held back.
    form->EntryRejected = false;
    // The held save never opened its dialog, so "Held.txt" is still queued. It is dropped here so
    // the next dialog cannot take it.
    platform.fileNames.clear();
    {
        // Blocking the edit's signals keeps its own on-change handling from running, so only the
        // save's range check sees the 0.
        const QSignalBlocker quiet(form->mainSet.CTEdit);
        form->mainSet.CTEdit->setText(QStringLiteral("0"));
    }
    save(at(QStringLiteral("Bad.txt")));
    // The range check at save time shows its warning with the exact spacing given here. It does
    // not set the hold, so a later save is not held back.
    EXPECT_EQ(platform.messages(), Lines{"Warning| ''CT'' over  range!  1 <= CT  < 10000 !"});
    EXPECT_TRUE(platform.fileDialogs.empty());
    EXPECT_FALSE(form->EntryRejected);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());

    // An empty ratio is never sent, but a file holding one could not be loaded back: the save asks
    // for it first.
    platform.clearRecords();
    {
        const QSignalBlocker quiet(form->mainSet.CTEdit);
        form->mainSet.CTEdit->setText(QStringLiteral("1"));
        const QSignalBlocker quietPt(form->mainSet.PTEdit);
        // An empty PT is caught by the same range check as an out-of-range one, and it gives the
        // same warning with PT in place of CT.
        form->mainSet.PTEdit->clear();
    }
    save(at(QStringLiteral("Empty.txt")));
    EXPECT_EQ(platform.messages(), Lines{"Warning| ''PT'' over  range!  1 <= PT  < 10000 !"});
    EXPECT_TRUE(platform.fileDialogs.empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST_F(SysConfigFile, TheFileHoldsTheSystemPagesControlsNotTheirReportCopies)
{
    SettingControls &s = form->mainSet;
    SettingControls &r = form->reportSet;
    // Main and report controls are given different values, so the file shows which set was read:
    // main mode 0 against report mode 2, PT 12.5 against 7.
    s.MeasMode->setItemIndex(0);
    r.MeasMode->setItemIndex(2);
    s.CFSetup->setItemIndex(1);
    r.CFSetup->setItemIndex(0);
    s.VoltRange->setItemIndex(0);
    {
        const QSignalBlocker quiet(s.CurrentAutoCheckBox);
        s.CurrentAutoCheckBox->setChecked(true);
    }
    {
        const QSignalBlocker quiet(r.PTEdit);
        r.PTEdit->setText(QStringLiteral("7"));
    }
    {
        const QSignalBlocker quiet(s.PTEdit);
        s.PTEdit->setText(QStringLiteral("12.5"));
    }
    s.AVGSetup->setItemIndex(5);
    form->measure.THDGraph->setChecked(true);
    // Three list rows name functions 0, 1 and 23, which the file spells "Vrms", "V+pk" and "q".
    form->SetListRowCount(3);
    for (int row = 1; row <= 3; ++row)
        form->SetListName(row, row == 3 ? 23 : row - 1);
    // "Main" has no extension, so by the naming rule the file becomes Main_SysConfig.txt.
    save(at(QStringLiteral("Main")));

    const std::string text = ReadAll(at(QStringLiteral("Main_SysConfig.txt")));
    const zem::SysConfigRead read = zem::ReadSysConfigText(text);
    ASSERT_TRUE(read.ok) << read.error << "\n" << text;
    EXPECT_EQ(read.config.MeasureMode, 0);
    EXPECT_EQ(read.config.CrestFactor, 1);
    EXPECT_NE(text.find(" 7.5V "), std::string::npos) << "the CF6 spelling of range 0";
    EXPECT_TRUE(read.config.CurrentAuto);
    // The ratio is kept as its text "12.5", not as a number.
    EXPECT_EQ(read.config.PtRatio, "12.5");
    EXPECT_EQ(read.config.Average, 5);
    EXPECT_TRUE(read.config.GraphHarmonics);
    EXPECT_EQ(read.config.ListFunctions, (std::vector<std::string>{"Vrms", "V+pk", "q"}));
}

TEST_F(SysConfigFile, ABadFileIsRefusedWithItsFaultAndChangesNothing)
{
    // A good file to spoil: the page as it is, with another crest factor, list and log options.
    // The file is written under CF6 (its ranges spelt for CF6) while the page stays at CF3.
    const QString goodPath = at(QStringLiteral("Good_SysConfig.txt"));
    // The save is made at crest index 1 and the page is then put back. The good file therefore
    // differs from the page, and a load that changed anything would show in the snapshot.
    const int crest = form->mainSet.CFSetup->itemIndex();
    form->mainSet.CFSetup->setItemIndex(1);
    save(goodPath);
    form->mainSet.CFSetup->setItemIndex(crest);
    std::string good = ReadAll(goodPath);
    ASSERT_FALSE(good.empty());
    // Returns a copy of the good text with the first occurrence of "from" replaced. It returns an
    // empty string when "from" is absent, which the ASSERT_FALSE on each case's text catches.
    const auto replaced = [&good](const std::string &from, const std::string &to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    ASSERT_NE(good.find(" CF6 "), std::string::npos);
    good = replaced("LogState:Off", "LogState:On");
    // Adds a ninth list row, so the good file has nine rows to spoil further.
    good = replaced("    8      IHz\r\n", "    8      IHz\r\n    9       WP\r\n");
    ASSERT_TRUE(zem::ReadSysConfigText(good).ok);
    // A header plus 51 rows stands in for the one header. With the nine rows already there, the
    // list comes to 51 + 9 = 60 rows, above the limit of 50.
    std::string rows = " Item Function\r\n";
    for (int row = 1; row <= 51; ++row)
        rows += std::to_string(row) + " P\r\n";

    struct Case {
        const char *name;
        std::string text;
        std::string fault;
    };
    const std::vector<Case> cases{
        {"Cut_SysConfig.txt", good.substr(0, good.size() / 2),
         "the line \"**********Integrator**********\" is missing"},
        {"NoEnd_SysConfig.txt", replaced("**********END**********", ""),
         "the file ends before the line \"**********END**********\""},
        {"Blank_SysConfig.txt", replaced(" AC ", " AC DC "),
         "the SystemConfiguration section has 22 values instead of 21 (a value with a blank in it?)"},
        {"Long_SysConfig.txt", replaced(" Item Function\r\n", rows),
         "the ListMeasure section has 60 rows (at most 50)"},
        {"Item_SysConfig.txt", replaced("    9       WP", "    x       WP"),
         "row 9 of the ListMeasure section: the item \"x\" is not a number"},
    };
    platform.clearRecords();
    meter.clear();
    // Taken once: every bad load in turn must leave the page and list exactly as they were here.
    const std::vector<std::string> before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        WriteAll(at(QString::fromLatin1(c.name)), c.text);
        platform.fileNames.push_back(at(QString::fromLatin1(c.name)));
        Press(form->sysConfig.SysConfigLoadBtn);
        // The fault is shown in one message: a fixed first line, the full path, then the reason.
        EXPECT_EQ(platform.messages(), Lines{"Warning|File content Error !\n"
                                             + at(QString::fromLatin1(c.name)).toStdString() + "\n" + c.fault});
        EXPECT_EQ(snapshot(), before);
        // A refused file opens no load panel, leaves the page usable and sends nothing to the
        // meter.
        EXPECT_FALSE(form->LoadParaPanel->isVisible());
        EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
        EXPECT_EQ(meter.lines(), Lines{});
        platform.clearRecords();
    }

    // A name without "SysConfig" before its extension, and a file that is not there.
    platform.fileNames = {at(QStringLiteral("Good.txt")), at(QStringLiteral("Gone_SysConfig.txt"))};
    Press(form->sysConfig.SysConfigLoadBtn);
    Press(form->sysConfig.SysConfigLoadBtn);
    EXPECT_EQ(platform.messages(),
              (Lines{"Warning|File name format Error !", "Warning|File content Error !\n"
                                                             + at(QStringLiteral("Gone_SysConfig.txt")).toStdString()
                                                             + "\nthe file cannot be opened"}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(meter.lines(), Lines{});
    // The open dialog uses the configuration folder and the same text filter as the save dialog.
    ASSERT_FALSE(platform.fileDialogs.empty());
    const Platform::FileDialog &open = platform.fileDialogs.back();
    EXPECT_EQ(open.caption, QStringLiteral("Open System Configuration Data"));
    EXPECT_EQ(open.folder, folder);
    EXPECT_EQ(open.filter, QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(open.defaultSuffix, QStringLiteral("txt"));
}

TEST_F(SysConfigFile, ALoadedRangeThatALostLinkKeptFromTheMeterIsNotChosenByALaterApply)
{
    const std::string offLine = "Warning|''ZEM-4410'' Connection Off-Line !";
    // A file was read and asked for the 300 V range; the apply step loses the link at its first
    // setting, before the ranges.
    form->LoadedVoltRange = 4;
    // With ":MODE?" answered "NONE", the mode setting fails, and per the comment above, the apply
    // stops there as off line.
    meter.answer(":MODE?", "NONE");
    form->mainSet.MeasMode->setItemIndex(2);
    form->ApplyAllSettings();
    ASSERT_EQ(platform.messages(), Lines{offLine});

    // Back on line, the next apply (of defaults, of the report page) shows the range the meter
    // holds and sends no range of the old file.
    form->link.Connected = true;
    form->OffLineReported = false;
    form->UnlockOnLinePanels();
    platform.clearRecords();
    // An empty answer to ":MODE?" lets the next apply go through without the earlier failure.
    meter.answer(":MODE?", "");
    meter.clear();
    form->ApplyAllSettings();
    EXPECT_EQ(platform.messages(), Lines{});
    // The range shown comes from what the meter is known to hold, and the 300 V range of the old
    // request is never sent.
    EXPECT_EQ(form->mainSet.VoltRange->itemIndex(), form->settings.KnownVoltRange);
    for (const std::string &line : meter.lines())
        EXPECT_NE(line, ":VOLTAGE:RANGE 300.0V");
}

TEST_F(SysConfigFile, ALoadThatLosesTheLinkAtTheListLeavesNoRangeForALaterApply)
{
    const std::string offLine = "Warning|''ZEM-4410'' Connection Off-Line !";
    // Range index 4 is saved, and the file spells it " 300V ". The page is then moved to 0, so the
    // load would have something to change.
    form->mainSet.VoltRange->setItemIndex(4);
    save(at(QStringLiteral("Range")));
    ASSERT_NE(ReadAll(at(QStringLiteral("Range_SysConfig.txt"))).find(" 300V "), std::string::npos);
    form->mainSet.VoltRange->setItemIndex(0);

    // The meter never names its numeric items: the list set-up of the load fails.
    meter.clear();
    platform.fileNames.push_back(at(QStringLiteral("Range_SysConfig.txt")));
    Press(form->sysConfig.SysConfigLoadBtn);
    ASSERT_EQ(platform.messages(), Lines{offLine});

    // Reconnected the same way as in the test above, so the apply that follows runs on line with
    // nothing pending from the failed load.
    form->link.Connected = true;
    form->OffLineReported = false;
    form->UnlockOnLinePanels();
    platform.clearRecords();
    form->ApplyAllSettings();
    EXPECT_EQ(platform.messages(), Lines{});
    // The failed load must leave no range behind: the page shows the meter's known range, and 300
    // V is never sent.
    EXPECT_EQ(form->mainSet.VoltRange->itemIndex(), form->settings.KnownVoltRange);
    for (const std::string &line : meter.lines())
        EXPECT_NE(line, ":VOLTAGE:RANGE 300.0V");
}

} // namespace
