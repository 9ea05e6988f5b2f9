// The connection dialog's controls, off-line; connecting itself is tested against zem-sim.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TZEMForm>(platform);
        form->show();
    }
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(Dialog, OpensFromTheMenuAndCancelCloses)
{
    form->ui.SerialPortAction->trigger();
    EXPECT_TRUE(form->ConnectionPanel->isVisible());
    EXPECT_FALSE(form->ui.SerialPortAction->isEnabled());
    EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
    form->connection.SetComPortCancelBtn->click();
    EXPECT_FALSE(form->ConnectionPanel->isVisible());
    EXPECT_TRUE(form->ui.SerialPortAction->isEnabled());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
}

TEST_F(Dialog, StartState)
{
    auto &c = form->connection;
    EXPECT_EQ(c.IOTypeGroup->checkedId(), 0);
    EXPECT_TRUE(c.RS232USB_GB->isEnabled());
    EXPECT_FALSE(c.LAN_GB->isEnabled());
    EXPECT_FALSE(c.GPIB_GB->isEnabled());
    EXPECT_EQ(c.LANIPAddressEdit->text(), QStringLiteral("192.168.0.101"));
    EXPECT_EQ(c.GPIBAddress->currentText(), QStringLiteral("15"));
    EXPECT_EQ(c.SetComPort->currentText(), QStringLiteral("1"));
    EXPECT_EQ(c.BaudRate->currentText(), QStringLiteral("9600"));
}

TEST_F(Dialog, EachLinkEnablesItsOwnGroup)
{
    auto &c = form->connection;
    struct Case {
        int choice;
        bool serial, lan, gpib, baudShown;
        const char *title;
    };
    const Case cases[] = {
        {1, true, false, false, false, "USB"},
        {2, false, true, false, false, "USB"}, // LAN and GPIB leave the serial group as it was
        {3, false, false, true, false, "USB"},
        {0, true, false, false, true, "RS232"},
    };
    form->ui.SerialPortAction->trigger();
    for (const Case &k : cases) {
        c.IOTypeGroup->button(k.choice)->click();
        EXPECT_EQ(form->link.LinkType, k.choice + 1);
        EXPECT_EQ(c.RS232USB_GB->isEnabled(), k.serial) << k.choice;
        EXPECT_EQ(c.LAN_GB->isEnabled(), k.lan) << k.choice;
        EXPECT_EQ(c.GPIB_GB->isEnabled(), k.gpib) << k.choice;
        EXPECT_EQ(c.BaudRate->isVisibleTo(c.RS232USB_GB), k.baudShown) << k.choice;
        EXPECT_EQ(c.RS232USB_GB->title(), QString::fromLatin1(k.title)) << k.choice;
    }
    c.IOTypeGroup->button(1)->click();
    EXPECT_EQ(form->link.BaudIndex, 4); // USB always runs at 115200
}

TEST_F(Dialog, BadIpAddressKeepsTheDialogOpen)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    c.IOTypeGroup->button(2)->click();
    c.LANIPAddressEdit->setText(QStringLiteral("192.168.0.1.5"));
    c.SetConnectionOkBtn->click();
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|The ''IP Address'' Error!"});
    EXPECT_TRUE(form->ConnectionPanel->isVisible());
    EXPECT_FALSE(form->link.Connected);
}

TEST_F(Dialog, EnteringTheIpFieldChecksItsText)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    c.IOTypeGroup->button(2)->click();
    c.LANIPAddressEdit->setText(QStringLiteral("abc"));
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(c.LANIPAddressEdit, &tab);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|The ''IP Address'' Error!"});
    // Focus returning after the warning closes is not a new entry into the field.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(c.LANIPAddressEdit, &back);
    EXPECT_EQ(platform.messages().size(), 1u);
}

TEST_F(Dialog, ASerialPortThatCannotOpenLeavesTheWindowOffLine)
{
    form->ui.SerialPortAction->trigger();
    form->connection.SetComPort->setCurrentIndex(19); // COM20: no such device here
    form->connection.SetConnectionOkBtn->click();
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|''ZEM-4410'' Connection Off-Line !"});
    EXPECT_FALSE(form->ConnectionPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_FALSE(form->link.Connected);
}

TEST_F(Dialog, ClosingOffLineAsksAndSendsNothing)
{
    platform.answers = {false};
    EXPECT_FALSE(form->close()); // Cancel keeps the window
    platform.answers = {true};
    EXPECT_TRUE(form->close());
    const std::vector<std::string> asked{"Warning|The system determines to leave ?",
                                         "Warning|The system determines to leave ?"};
    EXPECT_EQ(platform.messages(), asked);
}

TEST_F(Dialog, ClosingWhileBusyAsksTheTestQuestion)
{
    form->cycle.IntegStopped = true;
    platform.answers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|The system being tested is determined to leave ?"});
    form->cycle.IntegStopped = false;
}

} // namespace
