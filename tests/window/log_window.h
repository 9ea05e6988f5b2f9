#pragma once
// The "Log Data" fixture: a window on a loopback meter whose logging timer the test drives tick by
// tick on a fixed clock, and helpers that read the files a run leaves.

#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/fake_meter.h"
#include "fixtures/test_platform.h"
#include "measure/functions.h"
#include "measure/slot_table.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;
inline const std::string kNameWarning = "Warning| ''Log File Name'' Error! ";
inline const std::string kTimeWarning = "Warning| ''Log Time'' over  range!  1 <= LogTime  <= 3600 !";

inline std::string ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing " + path.toStdString() + ")";
    return file.readAll().toStdString();
}

// A log file's text with its line ends made plain: every line of a log ends in CR LF.
inline std::string ReadLog(const QString &path)
{
    std::string text = ReadAll(path);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        EXPECT_NE(text[i], '\r') << path.toStdString() << " at " << i;
        EXPECT_TRUE(text[i] != '\n' || (i > 0 && text[i - 1] == '\r')) << path.toStdString() << " at " << i;
        plain += text[i];
    }
    return plain;
}

inline Lines SplitLines(const std::string &text)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The time column of a record line.
inline std::string RecordTime(const std::string &line)
{
    return line.size() < 19 ? line : line.substr(line.size() - 19);
}

class LogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.sleepScale = 0.02;
        platform.lanPortNumber = meter.port();
        platform.setClock(QDateTime(QDate(2019, 10, 4), QTime(15, 30, 44)));
        form = std::make_unique<TZEMForm>(platform);
        // The test drives the logging timer itself, one tick at a time.
        form->LogTimer->setInterval(24 * 3600 * 1000);
        form->SoftwareVersionText = "Version:1.191004";
        form->ExeDateText = "2019/10/01-09:08:07";
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->link.LinkType = 3;
        ASSERT_TRUE(form->ConnectLan("127.0.0.1"));
        form->link.Connected = true;
        form->UnlockOnLinePanels();

        const zem::SlotTable table = zem::BuildSlotTable(form->list.ListItemFunc, form->list.ListItemCount);
        slotCodes.assign(table.SlotFunc.begin() + 1, table.SlotFunc.begin() + table.SlotCount + 1);
        std::string headers;
        for (int code : slotCodes)
            headers += (headers.empty() ? "" : ",") + std::string(zem::FindMeasFunction(code)->Header);
        meter.answer(":NUMERIC:HEADER?", headers);
        meter.answer(":STATUS:ERROR?", "No Error");
        meter.answer(":RECALL:WARN?", "0000");
        reportElapsed(0);
        folder = QString::fromStdString(form->folders.MeasResultFolder) + "/Run1-191004153045";
    }

    // The meter's readings: Vrms 230.12 V, Irms 1.5 A, the integrator's WP to q- and its elapsed time.
    void reportElapsed(int seconds)
    {
        std::string reply;
        for (int code : slotCodes) {
            std::string field = "+1.0000E+00";
            if (code == zem::TimeFunc)
                field = std::to_string(seconds);
            else if (code == 0)
                field = "+230.12E+00";
            else if (code == 3)
                field = "+1.5000E+00";
            else if (code >= 20 && code <= 22)
                field = code == 20 ? "+1.2345E+00" : code == 21 ? "+1.5000E+00" : "-0.2655E+00";
            else if (code >= 23 && code <= 25)
                field = "+5.0000E-03";
            else if (code == zem::WarnFunc)
                field = "0000";
            reply += (reply.empty() ? "" : ",") + field;
        }
        meter.answer(":NUMERIC:VALUE?", reply);
    }

    void typeInto(QLineEdit *edit, const QString &text)
    {
        DoAction(edit, QAccessibleActionInterface::setFocusAction());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
        ASSERT_EQ(edit->text(), text);
    }

    // Ticks the box and sets name and interval as a user would.
    void setUpLog(const QString &name, const QString &interval)
    {
        DoAction(form->measure.LogCheck, QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(form->measure.LogCheck->isChecked());
        typeInto(form->measure.LogFileNameEdit, name);
        typeInto(form->measure.LogTimeEdit, interval);
        DoAction(form->measure.LogCheck, QAccessibleActionInterface::setFocusAction());
    }

    // Starts a measurement and waits for its first reading in the list.
    void startMeasuring()
    {
        Press(form->measure.MeasItemStartBtn);
        // A start handed over to the integrator's polling sets the list up (and clears the old
        // readings) at the command timer.
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] { return form->cycle.Measuring && !form->cycle.CommandPending && !form->ListCell(1, 2).isEmpty(); },
            5000));
    }

    // Starts the integrator and waits until its readings may be logged.
    void startIntegrator()
    {
        Press(form->measure.IntegStartBtn);
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] { return form->cycle.IntegRunTicks >= 3 && !form->cycle.CommandPending; }, 5000));
    }

    // Stops the integrator and waits for its last readings after the stop.
    void stopIntegrator()
    {
        Press(form->measure.IntegStopBtn);
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] {
                return !form->cycle.CommandPending && form->cycle.IntegPostStopPolls >= 2 && !form->cycle.IntegFinalRead
                       && (form->cycle.Measuring || !form->MeasTimer->isActive());
            },
            5000));
    }

    // Resets the integrator and waits for the reset to reach the meter: while a measurement polls it
    // waits for the command timer, and the integrator's buttons with it.
    void resetIntegrator()
    {
        Press(form->measure.IntegResetBtn);
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] { return !form->cycle.IntegRequestPending() && form->measure.IntegStartBtn->isEnabled(); }, 5000));
    }

    // Every file below the results folder with its bytes.
    std::map<QString, std::string> resultFiles() const
    {
        std::map<QString, std::string> files;
        QDirIterator it(QString::fromStdString(form->folders.MeasResultFolder), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = ReadAll(path);
        }
        return files;
    }

    // The files of before that are gone or changed.
    std::vector<std::string> changedSince(const std::map<QString, std::string> &before) const
    {
        const std::map<QString, std::string> after = resultFiles();
        std::vector<std::string> changed;
        for (const auto &[path, bytes] : before) {
            const auto found = after.find(path);
            if (found == after.end() || found->second != bytes)
                changed.push_back(path.toStdString());
        }
        return changed;
    }

    // One logging tick, ms after the last one. The clock the ticks see moves only with them (and
    // with a tick's own wait for the next second), whatever the polling meanwhile waits.
    void tick(int ms = 1000)
    {
        now = now.addMSecs(ms);
        platform.setClock(now);
        // A stopped timer does not tick.
        if (form->LogTimer->isActive())
            form->LogTimerTimer();
        now = platform.currentDateTime();
    }

    QString listLog(int n) const { return folder + QStringLiteral("/Run1_ListMeas-191004153045-00%1.txt").arg(n); }

    FakeMeter meter;
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
    std::vector<int> slotCodes;
    QString folder;
    QDateTime now{QDate(2019, 10, 4), QTime(15, 30, 44)};
};

inline const char *const kListHead = "Date:2019/10/04\n"
                                     "Time:15:30:45\n"
                                     "File_Name:%1\n"
                                     "Version:1.191004\n"
                                     "Exe_DateTime:2019/10/01-09:08:07\n";

inline std::string Head(const QString &path)
{
    return QString::fromLatin1(kListHead).arg(QDir::toNativeSeparators(path)).toStdString();
}
