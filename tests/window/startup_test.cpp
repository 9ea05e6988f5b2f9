// Start-up of the main window: working folders, locale, program date, off-line state, status bar and
// page navigation.

#include "app/formats.h"
#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link/serial_port.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Unlike the readout fixture, the form is not built in SetUp, so each test can first set platform
// fields such as locale or programFiles and then call make.
class StartUp : public ::testing::Test {
protected:
    // Each call builds a separate form, so one test can compare constructions made against
    // different platform state.
    std::unique_ptr<TZEMForm> make() { return std::make_unique<TZEMForm>(platform); }
    TestPlatform platform;
};

TEST_F(StartUp, MakesTheWorkingFoldersUnderTheDataRoot)
{
    auto form = make();
    const QString root = platform.dataRoot();
    // Construction makes all four folders directly under the data root.
    for (const char *leaf : {"SystemConfiguration", "MeasResult", "TestReportConfiguration", "TestReportMeasResult"})
        EXPECT_TRUE(QDir(root + "/" + leaf).exists()) << leaf;
    // Stored paths use the platform's native separators and are kept as std::string.
    EXPECT_EQ(form->folders.MeasResultFolder, QDir::toNativeSeparators(root + "/MeasResult").toStdString());
    EXPECT_EQ(form->folders.ReportResultFolder,
              QDir::toNativeSeparators(root + "/TestReportMeasResult").toStdString());
    // A first start with nothing present produces no message.
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(StartUp, LeavesPresentFoldersAndTheirFilesAlone)
{
    const QString root = platform.dataRoot();
    // A file that is already in a result folder must come through construction with its content
    // unchanged.
    ASSERT_TRUE(QDir().mkpath(root + "/MeasResult/run1"));
    QFile kept(root + "/MeasResult/run1/Temp_0.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept\n");
    kept.close();

    auto form = make();
    // Reopened after the form exists to compare the bytes, so a truncating re-creation would show
    // up here.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept\n"));
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(StartUp, AFolderThatCannotBeMadeIsNotReported)
{
    // The data root is a plain file: nothing below it can be created.
    QFile blocker(platform.dataRoot());
    // Only the parent directory is made; the data root itself becomes an empty regular file, so
    // every mkpath below it fails.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(platform.dataRoot()).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto form = make();
    // The failure is silent: there is no message and no folder.
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(QDir(platform.dataRoot() + "/MeasResult").exists());
}

TEST_F(StartUp, DecimalCommaLocaleIsNotedButNumbersStillUseDot)
{
    // The platform and Qt's default are both given a comma locale, so the form sees it by either
    // route.
    platform.locale = QLocale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto form = make();
    // The comma is only recorded in LocaleUsesComma.
    EXPECT_TRUE(form->LocaleUsesComma);
    // After construction, the default QLocale still formats 1.5 with a dot, and printf-style and
    // FormatFixed output also keep the dot.
    EXPECT_EQ(QLocale().toString(1.5, 'f', 3), QStringLiteral("1.500"));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 2.25);
    EXPECT_STREQ(text, "2.25");
    EXPECT_EQ(zem::FormatFixed(0.5, 1), "0.5");
    // Restores the C default so that later tests in the same process do not inherit the German
    // locale.
    QLocale::setDefault(QLocale::c());
}

TEST_F(StartUp, DotLocaleDoesNotAllowComma)
{
    platform.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    auto form = make();
    EXPECT_FALSE(form->LocaleUsesComma);
}

TEST_F(StartUp, ProgramDateFromTheFirstProgramFileFound)
{
    // A single path that does not exist leaves the date text empty instead of failing.
    platform.programFiles = {platform.dataRoot() + "/missing/zem-4410"};
    auto none = make();
    EXPECT_EQ(none->ExeDateText, "");

    QTemporaryDir dir;
    const QString second = dir.path() + "/zem-4410";
    QFile file(second);
    // Opened once to create the file, then opened again read-write, because setFileTime needs an
    // open file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime when(QDate(2019, 10, 4), QTime(10, 32, 1));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    // The first entry is absent, so the text must come from the second, which shows that the
    // search continues past missing files; the time is formatted as
    // year/month/day-hours:minutes:seconds with zero padding.
    platform.programFiles = {dir.path() + "/absent.exe", second};
    auto found = make();
    EXPECT_EQ(found->ExeDateText, "2019/10/04-10:32:01");
}

TEST_F(StartUp, OpensOffLineOnTheMeasurePage)
{
    auto form = make();
    // With no link open, the status bar holds only the software version.
    EXPECT_EQ(form->statusText(), QStringLiteral("PC Software Version:1.191004"));
    EXPECT_EQ(form->SoftwareVersionText, "Version:1.191004");
    EXPECT_EQ(form->WarningCaption, QStringLiteral("Warning"));
    EXPECT_FALSE(form->link.Connected);
    // Link type starts at 1, the type whose status text shows the port and baud rate.
    EXPECT_EQ(form->link.LinkType, 1);
    // Opens on the measure page, and only the Measure and System Configuration tabs are visible.
    EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageMeasure);
    EXPECT_TRUE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageMeasure));
    EXPECT_TRUE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageSystemConfiguration));
    EXPECT_FALSE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageTestReport));
    EXPECT_FALSE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageTest));
    const QStringList pages{"Measure", "System Configuration", "Test Report", "Test"};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(form->ui.ZEMPage->tabText(i), pages[i]);

    // Every panel and button that needs the meter starts disabled while off-line.
    for (QWidget *locked : {static_cast<QWidget *>(form->measure.EnlargePanel),
                            static_cast<QWidget *>(form->measure.ListMeasureDataPanel),
                            static_cast<QWidget *>(form->measure.MeasureIntegratorPanel),
                            static_cast<QWidget *>(form->measure.THDPanel),
                            static_cast<QWidget *>(form->measure.LogGroupBox),
                            static_cast<QWidget *>(form->measure.MeasItemStartBtn),
                            static_cast<QWidget *>(form->measure.MeasItemStopBtn),
                            static_cast<QWidget *>(form->measure.GraphCheckGroup),
                            static_cast<QWidget *>(form->measure.VoltCurrentGraphPanel),
                            static_cast<QWidget *>(form->measure.HarmonicsGraphPanel),
                            static_cast<QWidget *>(form->sysConfig.SysConfigPanel)})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    // No timer runs at start; the intervals below are in milliseconds, and the integrator button
    // timer fires once after 10 ms.
    for (QTimer *timer : {form->MeasTimer, form->WarnRangeTimer, form->LogTimer, form->IntegBtnTimer})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    EXPECT_EQ(form->MeasTimer->interval(), 200);
    EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
    EXPECT_EQ(form->LogTimer->interval(), 1000);
    EXPECT_EQ(form->IntegBtnTimer->interval(), 10);
    EXPECT_TRUE(form->IntegBtnTimer->isSingleShot());

    // Uses isVisibleTo the form rather than isVisible, because the form has not been shown.
    EXPECT_FALSE(form->ConnectionPanel->isVisibleTo(form.get()));
    // The pop-up panels have fixed places, checked as x, y, width and height.
    EXPECT_EQ(form->ConnectionPanel->geometry(), QRect(430, 112, 340, 335));
    EXPECT_EQ(form->LoadParaPanel->geometry(), QRect(410, 160, 390, 41));
    EXPECT_EQ(form->SetEnlargeItemPanel->geometry(), QRect(152, 225, 340, 335));
    EXPECT_EQ(form->VASkippingEditPanel->geometry(), QRect(400, 178, 522, 280));
    EXPECT_EQ(form->connection.RS232USB_GB->title(), QStringLiteral("RS232"));
    // The text must match exactly, trailing space included.
    EXPECT_EQ(form->connection.BaudRate->itemText(4), QStringLiteral("115200 "));
    // The combos offer 30 GPIB addresses and 20 COM ports.
    EXPECT_EQ(form->connection.GPIBAddress->count(), 30);
    EXPECT_EQ(form->connection.SetComPort->count(), 20);
    EXPECT_EQ(form->pos(), QPoint(229, 80));
}

TEST_F(StartUp, EveryControlAUserCanOperateHasAnAccessibleName)
{
    auto form = make();
    int checked = 0;
    // findChildren walks every descendant widget, not only the direct children.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const bool operable = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListWidget *>(w)
            || qobject_cast<QTabWidget *>(w);
        // Qt's own internal children carry names beginning with qt_, and unnamed widgets cannot be
        // reported by name, so both are skipped.
        if (!operable || w->objectName().startsWith(QLatin1String("qt_")) || w->objectName().isEmpty())
            continue;
        ++checked;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    // At least 21 widgets must have been checked, so a filter that matched nothing fails instead
    // of passing.
    EXPECT_GT(checked, 20);
}

TEST_F(StartUp, PageChangeWhileOffLineDoesNothing)
{
    auto form = make();
    // Shown so that a focus widget exists for the comparison below.
    form->show();
    form->RangeSettlePending = true;
    form->RangeSettleTicks = 3;
    QWidget *focusBefore = QApplication::focusWidget();
    // While off-line, both page changes must leave the settle fields, the timer and the focus as
    // they were.
    form->ZEMPageChange(TZEMForm::PageMeasure);
    form->ZEMPageChange(TZEMForm::PageSystemConfiguration);
    EXPECT_FALSE(form->WarnRangeTimer->isActive());
    EXPECT_TRUE(form->RangeSettlePending);
    EXPECT_EQ(form->RangeSettleTicks, 3);
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);
}

TEST_F(StartUp, PageChangeWhileConnectedRunsTheRangeTimerOnlyOnTheMeasurePage)
{
    auto form = make();
    form->link.Connected = true;
    form->RangeSettlePending = true;
    form->RangeSettleTicks = 3;
    form->RangeSettleLimit = 5;
    // Preset to 500 to prove that entering the page puts the interval back to 2000.
    form->WarnRangeTimer->setInterval(500);
    // Entering the measure page while connected enables the configuration panel, starts the range
    // timer and restarts settling: pending is cleared, ticks go to 0 and the limit to 1.
    form->ZEMPageChange(TZEMForm::PageMeasure);
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
    EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
    EXPECT_TRUE(form->sysConfig.SysConfigPanel->isEnabled());
    EXPECT_FALSE(form->RangeSettlePending);
    EXPECT_EQ(form->RangeSettleTicks, 0);
    EXPECT_EQ(form->RangeSettleLimit, 1);

    // Leaving the measure page stops the timer.
    form->ZEMPageChange(TZEMForm::PageSystemConfiguration);
    EXPECT_FALSE(form->WarnRangeTimer->isActive());

    // With measuring on, coming back to the measure page leaves the timer stopped.
    form->cycle.Measuring = true;
    form->ZEMPageChange(TZEMForm::PageMeasure);
    EXPECT_FALSE(form->WarnRangeTimer->isActive()); // polling owns the link while measuring
    // Returns to off-line before the form is destroyed at the end of the test.
    form->link.Connected = false;
}

TEST_F(StartUp, StatusBarNamesTheLinkInUse)
{
    auto form = make();
    form->identity.InstrumentSerial = "A1234567";
    form->identity.FirmwareVersion = "V1.06";
    form->ZEMCom->setPort(3);
    // Baud index 2 is shown as 38400 in the serial case.
    form->SetBaudIndex(2);
    form->connection.LANIPAddressEdit->setText(QStringLiteral("10.0.0.7"));
    // GPIB combo index 14 is shown as address 15, one more than the index.
    form->connection.GPIBAddress->setCurrentIndex(14);
    // Each link type shows only its own address fields (type 1 port and baud, 2 port only, 3 LAN
    // address, 4 GPIB address), and the serial number and firmware follow in every case.
    const std::pair<int, QString> cases[] = {
        {1, "PC Software Version:1.191004  /  Com Port: 3  /  Baud Rate: 38400  /  Serial No: A1234567  /  FW Version: V1.06"},
        {2, "PC Software Version:1.191004  /  Com Port: 3  /  Serial No: A1234567  /  FW Version: V1.06"},
        {3, "PC Software Version:1.191004  /  LAN Address: 10.0.0.7  /  Serial No: A1234567  /  FW Version: V1.06"},
        {4, "PC Software Version:1.191004  /  GPIB Address: 15  /  Serial No: A1234567  /  FW Version: V1.06"},
    };
    for (const auto &[linkType, text] : cases) {
        form->link.LinkType = linkType;
        form->UpdateStatusBar();
        EXPECT_EQ(form->statusText(), text) << linkType;
        // The window title stays the same whatever the link type.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("ZEM-4410 Series"));
    }
}

TEST_F(StartUp, BaudIndexOutsideTheListIsOnlyStored)
{
    auto form = make();
    // Index 3 sets 57600 on the port and index 4 sets 115200.
    form->SetBaudIndex(3);
    EXPECT_EQ(form->ZEMCom->baudRate(), 57600);
    // 7 is outside the list: it is stored in link.BaudIndex, but the port keeps its previous
    // 57600.
    form->SetBaudIndex(7);
    EXPECT_EQ(form->link.BaudIndex, 7);
    EXPECT_EQ(form->ZEMCom->baudRate(), 57600);
    form->SetBaudIndex(4);
    EXPECT_EQ(form->ZEMCom->baudRate(), 115200);
}

TEST_F(StartUp, ResetConnectionStateKeepsIdentityAndLinkChoice)
{
    auto form = make();
    form->identity.InstrumentModel = "ZEM-4410";
    form->link.LinkType = 3;
    form->link.BaudIndex = 2;
    form->link.RetryCount = 3;
    form->link.RxLength = 12;
    form->link.RxBuffer[5] = 'x';
    form->cycle.Measuring = true;
    form->cycle.PollPhase = 2;
    form->cycle.TimeoutCount = 3;
    form->ReportMode = true;
    // The reset clears the session counters, the buffer and the polling state, but keeps the
    // identity, link type, baud index and ReportMode.
    form->ResetConnectionState();
    EXPECT_EQ(form->identity.InstrumentModel, "ZEM-4410");
    EXPECT_EQ(form->link.LinkType, 3);
    EXPECT_EQ(form->link.BaudIndex, 2);
    EXPECT_TRUE(form->ReportMode);
    EXPECT_EQ(form->link.RetryCount, 0);
    EXPECT_EQ(form->link.RxLength, 0);
    // Byte 5 back at 0 shows that the buffer contents are cleared, not only RxLength.
    EXPECT_EQ(form->link.RxBuffer[5], 0);
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_EQ(form->cycle.PollPhase, 0);
    EXPECT_EQ(form->cycle.TimeoutCount, 0);
}

} // namespace
