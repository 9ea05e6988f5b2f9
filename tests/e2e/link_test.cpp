// The link primitives and the test console against zem-sim over every link: a pseudo-terminal seen
// as COM1 (RS232 and USB), loopback TCP (LAN) and the test build of the GPIB library.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link/serial_port.h"
#include "link/transcript_window.h"
#include "rig.h"
#include "support/sim_process.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char *kIdentity = "VALMORA,ZEM-4410,A1234567,V1.06";
constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

// zem-sim on every link and a window whose platform points at it.
class LinkFixture {
public:
    explicit LinkFixture(std::vector<std::string> faults = {})
    {
        SimOptions options;
        options.tcp = true;
        options.serial = true;
        options.comPort = "COM1";
        options.dataRoot = platform.dataRoot().toStdString();
        options.gpib = true;
        options.gpibAddress = 15;
        options.faults = std::move(faults);
        sim = std::make_unique<SimProcess>(options);
    }
    ~LinkFixture()
    {
        form.reset();
        sim.reset();
        unsetenv("ZEM_SIM_GPIB");
    }

    bool start()
    {
        if (!sim->start())
            return false;
        platform.lanPortNumber = static_cast<quint16>(sim->tcpPort());
        setenv("ZEM_SIM_GPIB", sim->gpibSocket().c_str(), 1);
        form = std::make_unique<TZEMForm>(platform);
        return true;
    }

    bool open(Link link)
    {
        form->link.LinkType = static_cast<int>(link);
        switch (link) {
        case Link::RS232:
            form->SetBaudIndex(4);
            return form->OpenSerialPort(1);
        case Link::USB:
            form->SetBaudIndex(4);
            return form->OpenSerialPort(1);
        case Link::LAN:
            return form->ConnectLan("127.0.0.1");
        case Link::GPIB:
            form->OpenGpibDevice(15);
            return form->link.GpibDevice != 0;
        }
        return false;
    }

    TestPlatform platform;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TZEMForm> form;
};

class EveryLink : public ::testing::TestWithParam<Link> {};

TEST_P(EveryLink, ConsoleExchangesTheIdentificationQuery)
{
    LinkFixture f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(f.open(GetParam()));
    TZEMForm &form = *f.form;
    form.ui.ZEMPage->setTabVisible(TZEMForm::PageTest, true);
    form.ui.ZEMPage->setCurrentIndex(TZEMForm::PageTest);

    form.test.SendEdit->setText(QStringLiteral("*IDN?"));
    form.test.SendBut->click();
    form.test.ReceiveBtn->click();
    EXPECT_EQ(form.test.ReceiveMemo->toPlainText(), QString::fromLatin1(kIdentity));
    EXPECT_EQ(form.link.LastReply, kIdentity);
    EXPECT_EQ(form.link.LastCommand, "*IDN?");
    const auto received = f.sim->received(WireName(GetParam()));
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "*IDN?");

    // A second Receive finds nothing waiting and adds an empty line.
    form.test.ReceiveBtn->click();
    EXPECT_EQ(form.test.ReceiveMemo->toPlainText(), QString::fromLatin1(kIdentity) + QStringLiteral("\n"));

    form.test.ClearBtn->click();
    EXPECT_TRUE(form.test.ReceiveMemo->toPlainText().isEmpty());
    EXPECT_EQ(form.link.LastCommand, "");
    EXPECT_EQ(form.link.LastReply, "");
    EXPECT_TRUE(f.platform.messages().empty());
}

// Connected, the console's exchanges run on the link thread between two polls, in the order the
// buttons were pressed, while a measurement polls; the window does not wait for them.
TEST_P(EveryLink, ConsoleOnAPollingConnectionKeepsItsOrder)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(GetParam()));
    TZEMForm &form = *rig.form;
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return form.cycle.NumericReplies >= 2; }, 15000));
    form.ui.ZEMPage->setTabVisible(TZEMForm::PageTest, true);
    form.ui.ZEMPage->setCurrentIndex(TZEMForm::PageTest);

    form.test.SendEdit->setText(QStringLiteral("*IDN?"));
    form.test.SendBut->click();
    form.test.ReceiveBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !form.test.ReceiveMemo->toPlainText().isEmpty(); }, 10000));
    EXPECT_EQ(form.test.ReceiveMemo->toPlainText(), QString::fromLatin1(kIdentity));
    form.MeasItemStopBtnClick();
    EXPECT_TRUE(form.link.Connected);
}

// The transcript, opened from its menu entry before connecting, holds every line the meter received,
// in the order it received them, with the replies between; closed, it records nothing more.
TEST_P(EveryLink, TranscriptHoldsTheWireWhileOpenAndNothingOnceClosed)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    form.ui.TranscriptAction->trigger();
    ASSERT_NE(form.TranscriptWin, nullptr);
    ASSERT_TRUE(form.TranscriptWin->isVisible());
    ASSERT_TRUE(rig.connect(GetParam()));
    rig.platform.answers = {false};
    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return form.cycle.NumericReplies >= 3; }, 15000));
    form.MeasItemStopBtnClick();

    const auto lines = form.transcript.linesAfter(0);
    std::vector<std::string> sent;
    for (const auto &line : lines) {
        EXPECT_EQ(line.link, zem::Transcript::LinkName(static_cast<int>(GetParam())));
        if (line.direction == zem::Transcript::Direction::Sent)
            sent.push_back(line.text);
    }
    // The meter logs a line once it has read it.
    (void)rig.waitUntil([&] { return rig.received(GetParam()).size() >= sent.size(); }, 3000);
    EXPECT_EQ(sent, rig.received(GetParam()));
    // Each reading query is followed by the reading before anything else is sent.
    const auto query =
        std::find_if(lines.begin(), lines.end(), [](const auto &l) { return l.text == ":NUMERIC:VALUE?"; });
    ASSERT_NE(query, lines.end());
    ASSERT_NE(query + 1, lines.end());
    EXPECT_EQ((query + 1)->direction, zem::Transcript::Direction::Received);
    EXPECT_GE(std::count((query + 1)->text.begin(), (query + 1)->text.end(), ','), 7) << (query + 1)->text;

    // The window shows them all; Save as text writes them with CR LF.
    form.TranscriptWin->refresh();
    EXPECT_EQ(form.TranscriptWin->Lines->blockCount(), static_cast<int>(lines.size()));
    const QString path = rig.platform.dataRoot() + QStringLiteral("/transcript.txt");
    rig.platform.fileNames = {path};
    form.TranscriptWin->SaveBtn->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> saved = file.readAll().split('\n');
    ASSERT_EQ(saved.size(), static_cast<qsizetype>(lines.size()) + 1); // the last line end closes the file
    EXPECT_EQ(saved.front(), TranscriptWindow::Format(lines.front()).toUtf8() + "\r");

    form.TranscriptWin->CloseBtn->click();
    EXPECT_FALSE(form.transcript.recording());
    const std::size_t wireBefore = rig.received(GetParam()).size();
    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.received(GetParam()).size() > wireBefore + 3; }, 15000));
    form.MeasItemStopBtnClick();
    EXPECT_EQ(form.transcript.linesAfter(lines.back().number).size(), 0u);
}

TEST_P(EveryLink, StaleBytesAreDroppedBeforeACommand)
{
    if (GetParam() == Link::GPIB)
        GTEST_SKIP() << "a GPIB device only talks when addressed";
    LinkFixture f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(f.open(GetParam()));
    TZEMForm &form = *f.form;
    // A reply nobody read: the identification sits in the receive buffer.
    if (GetParam() == Link::LAN) {
        ASSERT_TRUE(form.IdLAN.write("*IDN?\r\n"));
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return form.IdLAN.hasData(); }, 3000));
    } else {
        ASSERT_TRUE(form.ZEMCom->write("*IDN?\r\n"));
        // Without running the event loop: the receive event would read and drop the bytes itself.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        const int whole = static_cast<int>(std::strlen(kIdentity)) + 2; // the reply and its CR LF
        while (form.ZEMCom->bytesWaiting() < whole && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_GE(form.ZEMCom->bytesWaiting(), whole);
    }
    form.SendCommand(":SYSTem:FIRMware:DATE?");
    EXPECT_EQ(form.ReadResponse(), "20190801");
    EXPECT_EQ(form.link.LastReply, "20190801");
}

TEST_P(EveryLink, EmptyCommandSendsAndWaitsNothing)
{
    LinkFixture f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(f.open(GetParam()));
    TZEMForm &form = *f.form;
    form.SendCommand("*CLS");
    ASSERT_TRUE(f.sim->waitForReceived("*CLS", 3000ms));
    f.platform.clearRecords();

    form.SendCommand("");
    EXPECT_TRUE(f.platform.sleeps().empty());
    EXPECT_EQ(form.link.LastCommand, "*CLS");

    form.SendCommand(":STATUS:ERROR?");
    ASSERT_TRUE(f.sim->waitForReceived(":STATUS:ERROR?", 3000ms));
    EXPECT_EQ(form.ReadResponse(), "No Error");
    // Over LAN every command is followed by an empty line; the empty command added none of its own.
    if (GetParam() == Link::LAN) {
        ASSERT_TRUE(f.sim->waitUntil(
            [](const std::vector<WireEntry> &log) {
                return !log.empty() && log.back().dir == '<' && log.back().text.empty();
            },
            3000ms));
    }
    auto lines = f.sim->received(WireName(GetParam()), true);
    std::vector<std::string> tail(lines.end() - (GetParam() == Link::LAN ? 4 : 2), lines.end());
    if (GetParam() == Link::LAN)
        EXPECT_EQ(tail, (std::vector<std::string>{"*CLS", "", ":STATUS:ERROR?", ""}));
    else
        EXPECT_EQ(tail, (std::vector<std::string>{"*CLS", ":STATUS:ERROR?"}));
}

TEST_P(EveryLink, LowerCaseHeaderQueryGetsTheHeaderWait)
{
    LinkFixture f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(f.open(GetParam()));
    f.platform.clearRecords();
    f.form->SendCommand(":numeric:header?");
    EXPECT_EQ(f.form->link.LastCommand, ":NUMERIC:HEADER?");
    ASSERT_FALSE(f.platform.sleeps().empty());
    EXPECT_EQ(f.platform.sleeps().back(), 300);
    ASSERT_TRUE(f.sim->waitForReceived(":numeric:header?", 3000ms));
}

INSTANTIATE_TEST_SUITE_P(Links, EveryLink, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
