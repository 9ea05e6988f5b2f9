// Connecting over LAN as a keyboard or screen-reader user would, the choice of host, and an identity
// reply that is not fit to show.

#include "rig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
// Platform messages are recorded as "Warning|text", which is the form compared against here.
constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";
// Over LAN a read waits for the reply itself; the fixed pauses only pace the meter.
constexpr double kShortPauses = 0.05;

long Connects(const SimProcess &sim)
{
    const auto log = sim.wireLog();
    return std::count_if(log.begin(), log.end(), [](const WireEntry &e) {
        // rfind with position 0 tests for a prefix. Only tcp entries in the '!' direction whose
        // text starts with "connect" are counted.
        return e.link == "tcp" && e.dir == '!' && e.text.rfind("connect", 0) == 0;
    });
}

void TypeAccessibly(QWidget *field, const QString &text)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    // Replaces the whole text, from 0 to the current character count, in one edit. The assertions
    // return only from this helper.
    face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
}

enum class Path { Keyboard, ToggleAction };

class ChooseLan : public ::testing::TestWithParam<Path> {};

TEST_P(ChooseLan, ConnectsOverLanAndIdentifiesTheMeter)
{
    Rig rig;
    // Scales down the fixed pauses so the test runs quickly over LAN.
    rig.platform.sleepScale = kShortPauses;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    auto &c = form.connection;
    form.show();
    form.activateWindow();
    // Key clicks go to the focus widget, so the window must be active before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    form.ui.SerialPortAction->trigger();
    ASSERT_EQ(QApplication::focusWidget(), c.IOTypeRS232);
    if (GetParam() == Path::Keyboard) {
        // Arrows to LAN, Tab to the address, type it, Enter.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        ASSERT_TRUE(c.IOTypeLAN->isChecked());
        // At most five Tabs keep the loop finite if focus never reaches the address field. The
        // assertion after it then reports that case.
        for (int step = 0; step < 5 && QApplication::focusWidget() != c.LANIPAddressEdit; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.LANIPAddressEdit);
        // Ctrl+A selects any address already there, so the typed text replaces it.
        QTest::keyClick(c.LANIPAddressEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.LANIPAddressEdit, QStringLiteral("127.0.0.1"));
    } else {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(c.IOTypeLAN);
        ASSERT_NE(face, nullptr);
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(c.IOTypeLAN->isChecked());
        TypeAccessibly(c.LANIPAddressEdit, QStringLiteral("127.0.0.1"));
    }
    ASSERT_EQ(c.LANIPAddressEdit->text(), QStringLiteral("127.0.0.1"));
    // Return goes to whatever widget holds focus after either path.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_TRUE(rig.waitConnected()) << (rig.platform.messages().empty() ? "" : rig.platform.messages().front());
    EXPECT_EQ(form.link.LinkType, 3);
    EXPECT_EQ(form.identity.InstrumentModel, "ZEM-4410");
    const auto overLan = rig.received(Link::LAN);
    // Both the identity query and the warning recall must have gone out over LAN.
    EXPECT_NE(std::find(overLan.begin(), overLan.end(), "*IDN?"), overLan.end());
    EXPECT_NE(std::find(overLan.begin(), overLan.end(), ":RECALL:WARN?"), overLan.end());
    EXPECT_TRUE(rig.received(Link::RS232).empty());
    EXPECT_TRUE(form.statusText().contains(QStringLiteral("LAN Address: 127.0.0.1")));
    EXPECT_TRUE(rig.platform.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, ChooseLan, ::testing::Values(Path::Keyboard, Path::ToggleAction), [](const auto &info) {
    return std::string(info.param == Path::Keyboard ? "Keyboard" : "ToggleAction");
});

TEST(LanHost, AnOpenConnectionIsReusedOnlyForTheSameHost)
{
    // The meter at 127.0.0.1 is not a ZEM-4410, so the first attempt fails and leaves its connection
    // open; a second meter answers at 127.0.0.2 on the same port.
    SimOptions wrong;
    wrong.idn = "VALMORA,ZEM-4400,A1,V1.06";
    Rig rig(wrong);
    rig.platform.sleepScale = kShortPauses;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    SimOptions other;
    other.tcp = false;
    other.idn = "VALMORA,ZEM-4410,B7654321,V1.06";
    other.extraArgs = {"--tcp", "127.0.0.2:" + std::to_string(rig.sim->tcpPort())};
    SimProcess second(other);
    ASSERT_TRUE(second.start()) << second.lastError();

    EXPECT_FALSE(rig.connect(Link::LAN));
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{"Warning|The Software for ZEM-4410 !"});
    rig.platform.clearRecords();

    auto &c = rig.form->connection;
    rig.form->ui.SerialPortAction->trigger();
    c.LANIPAddressEdit->setText(QStringLiteral("127.0.0.2"));
    c.SetConnectionOkBtn->click();
    EXPECT_TRUE(rig.waitConnected()) << (rig.platform.messages().empty() ? "" : rig.platform.messages().front());
    EXPECT_EQ(rig.form->identity.InstrumentSerial, "B7654321");
    EXPECT_TRUE(rig.form->statusText().contains(QStringLiteral("LAN Address: 127.0.0.2  /  Serial No: B7654321")));
    // The second meter took exactly one connection. The first meter's connection was closed within
    // 3 s and never reopened.
    EXPECT_EQ(Connects(second), 1);
    EXPECT_TRUE(rig.sim->waitForLog("tcp", '!', "disconnect", 3000ms));
    EXPECT_EQ(Connects(*rig.sim), 1);
}

TEST(LanHost, AHostThatDoesNotAnswerEndsOffLineInsteadOfReusingTheOldConnection)
{
    SimOptions wrong;
    wrong.idn = "VALMORA,ZEM-4400,A1,V1.06";
    Rig rig(wrong);
    rig.platform.sleepScale = kShortPauses;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    EXPECT_FALSE(rig.connect(Link::LAN));
    // The first meter would now pass the identity check, so reusing its connection would wrongly
    // succeed.
    ASSERT_TRUE(rig.sim->control("set idn=VALMORA,ZEM-4410,A1,V1.06"));
    rig.platform.clearRecords();

    // Nothing listens at 127.0.0.3: the meter at 127.0.0.1 must not answer in its place.
    auto &c = rig.form->connection;
    rig.form->ui.SerialPortAction->trigger();
    c.LANIPAddressEdit->setText(QStringLiteral("127.0.0.3"));
    c.SetConnectionOkBtn->click();
    EXPECT_FALSE(rig.form->link.Connected);
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{kOffLine});
    // The status text carries the link name and the off-line state.
    EXPECT_EQ(rig.form->statusText(), QStringLiteral(" LAN Off-Line "));
}

TEST(IdentityShown, ControlBytesAndARunawaySerialAreNotShownRaw)
{
    SimOptions options;
    // The serial holds an ESC sequence, "SN", 5000 sevens and a BEL.
    const std::string serial = "\x1b[31mSN" + std::string(5000, '7') + "\x07";
    options.idn = "VALMORA,ZEM-4410," + serial + ",V1.06";
    Rig rig(options);
    rig.platform.sleepScale = kShortPauses;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(Link::LAN));
    // The checks take the reply as it came; only what is shown is cleaned.
    EXPECT_EQ(rig.form->identity.InstrumentSerial, serial);
    // The ESC and BEL bytes are dropped, leaving "[31m", and the run of sevens is cut to 26
    // characters.
    const QString shown =
        QStringLiteral("Serial No: [31mSN") + QString(26, QLatin1Char('7')) + QStringLiteral("  /  FW Version: V1.06");
    EXPECT_TRUE(rig.form->statusText().endsWith(shown)) << rig.form->statusText().toStdString();
}

} // namespace
