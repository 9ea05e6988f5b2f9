// The connection dialog's controls, off-line; connecting itself is tested against zem-sim.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form is built from this fixture's platform and is declared after it, so it is
        // destroyed before the platform. Each test gets a fresh pair, so records and answers never
        // carry over between tests.
        form = std::make_unique<TZEMForm>(platform);
        form->show();
    }
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

// Opening the dialog disables both its own menu action and the page behind it, and Cancel must
// re-enable both. A second trigger while open is therefore impossible from the menu.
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
    // Button id 0 of IOTypeGroup is the RS232 link, the only one whose group is enabled before any
    // choice.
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
    // The order matters. USB comes first, so the serial group's title is already "USB" when LAN
    // and GPIB leave it untouched, and only the final RS232 case turns it back. LinkType is the id
    // plus one, e.g. LAN, id 2, gives 3.
    const Case cases[] = {
        {1, true, false, false, false, "USB"},
        {2, false, true, false, false, "USB"}, // LAN and GPIB leave the serial group as it was
        {3, false, false, true, false, "USB"},
        {0, true, false, false, true, "RS232"},
    };
    // The dialog is opened first so the radio clicks reach the group's handler on a shown panel.
    form->ui.SerialPortAction->trigger();
    for (const Case &k : cases) {
        c.IOTypeGroup->button(k.choice)->click();
        EXPECT_EQ(form->link.LinkType, k.choice + 1);
        EXPECT_EQ(c.RS232USB_GB->isEnabled(), k.serial) << k.choice;
        EXPECT_EQ(c.LAN_GB->isEnabled(), k.lan) << k.choice;
        EXPECT_EQ(c.GPIB_GB->isEnabled(), k.gpib) << k.choice;
        // isVisibleTo is checked against the group rather than the screen, so the result holds
        // even though the group itself may be disabled.
        EXPECT_EQ(c.BaudRate->isVisibleTo(c.RS232USB_GB), k.baudShown) << k.choice;
        EXPECT_EQ(c.RS232USB_GB->title(), QString::fromLatin1(k.title)) << k.choice;
    }
    c.IOTypeGroup->button(1)->click();
    EXPECT_EQ(form->link.BaudIndex, 4); // USB always runs at 115200
}

// Replaces the text of a field as a screen reader's editing does.
void TypeAccessibly(QWidget *field, const QString &text)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    const int length = face->textInterface()->characterCount();
    face->editableTextInterface()->replaceText(0, length, text);
}

void DoAccessibleAction(QWidget *w, const QString &action)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    // Checking the action name first makes an action the widget does not offer fail with its name,
    // instead of doing nothing.
    ASSERT_TRUE(face->actionInterface()->actionNames().contains(action)) << action.toStdString();
    face->actionInterface()->doAction(action);
}

TEST_F(Dialog, OkRefusesAnAddressThatIsNotFourOctets)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    c.IOTypeGroup->button(2)->click();
    // The three addresses break the rule differently: an octet above 255, empty octets, and five
    // octets.
    for (const char *address : {"999.1.1.1", "...", "192.168.0.1.5"}) {
        // Records are cleared each round so the exact-list comparison sees only this address's
        // warning.
        platform.clearRecords();
        TypeAccessibly(c.LANIPAddressEdit, QString::fromLatin1(address));
        ASSERT_EQ(c.LANIPAddressEdit->text(), QString::fromLatin1(address));
        DoAccessibleAction(c.SetConnectionOkBtn, QAccessibleActionInterface::pressAction());
        // Polls up to 2000 ms for any message before comparing the whole list.
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return !platform.messages().empty(); }, 2000)) << address;
        EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|The ''IP Address'' Error!"}) << address;
        EXPECT_TRUE(form->ConnectionPanel->isVisible()) << address;
        EXPECT_FALSE(form->link.Connected);
    }
}

// Every way a user can choose the link: the mouse, the arrow keys, and a screen reader's toggle action
// (the one action a radio button offers). Each must end with the same link type and groups.
struct LinkPath {
    const char *name;
    // Takes the form and the group's button id, with the same numbering as IOTypeGroup.
    std::function<void(TZEMForm &, int choice)> choose;
};

void ChooseByArrowKeys(TZEMForm &form, int choice)
{
    auto *group = form.connection.IOTypeGroup;
    // Moves one radio per key press toward the wanted id, Right when below and Left when above.
    // From 0 to 3 that is three Right presses. The loop stops as soon as the id matches, and four
    // presses at most end a walk that makes no progress. It relies on the focus already being on a
    // radio of the group.
    for (int step = 0; step < 4 && group->checkedId() != choice; ++step) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, group->checkedId() < choice ? Qt::Key_Right : Qt::Key_Left);
    }
}

// The Dialog fixture, run once per LinkPath in kLinkPaths.
class LinkChoice : public Dialog, public ::testing::WithParamInterface<LinkPath> {};

TEST_P(LinkChoice, EveryPathRunsTheHandlerAndOkUsesTheChosenLink)
{
    auto &c = form->connection;
    // Key presses only reach the focus widget once the window is active, so the test waits for
    // activation before opening the dialog.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ui.SerialPortAction->trigger();
    // The sequence visits every link, including leaving and returning to LAN, and ends on LAN so
    // the final Return meets the LAN address check.
    for (int choice : {2, 3, 1, 0, 2}) {
        GetParam().choose(*form, choice);
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return c.IOTypeGroup->checkedId() == choice; }, 2000)) << choice;
        EXPECT_EQ(form->link.LinkType, choice + 1);
        // Ids 0 (RS232) and 1 (USB) share the serial group.
        EXPECT_EQ(c.RS232USB_GB->isEnabled(), choice <= 1) << choice;
        EXPECT_EQ(c.LAN_GB->isEnabled(), choice == 2) << choice;
        EXPECT_EQ(c.GPIB_GB->isEnabled(), choice == 3) << choice;
        if (choice == 1) {
            EXPECT_EQ(form->link.BaudIndex, 4);
        }
    }
    // Enter presses Ok, which works on the link chosen last: LAN, whose address it refuses.
    TypeAccessibly(c.LANIPAddressEdit, QStringLiteral("999.1.1.1"));
    // Return goes to whichever widget holds focus after the last choice. LinkType 3 afterwards is
    // LAN, id 2 plus one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|The ''IP Address'' Error!"});
    EXPECT_EQ(form->link.LinkType, 3);
}

void ChooseByMouse(TZEMForm &form, int choice)
{
    QTest::mouseClick(form.connection.IOTypeGroup->button(choice), Qt::LeftButton);
}

void ChooseByToggleAction(TZEMForm &form, int choice)
{
    DoAccessibleAction(form.connection.IOTypeGroup->button(choice), QAccessibleActionInterface::toggleAction());
}

// Each entry's name becomes the instance's test name through the generator lambda below, e.g.
// Paths/LinkChoice.EveryPathRunsTheHandlerAndOkUsesTheChosenLink/Mouse.
const LinkPath kLinkPaths[] = {
    {"Mouse", ChooseByMouse},
    {"ArrowKeys", ChooseByArrowKeys},
    {"ToggleAction", ChooseByToggleAction},
};

INSTANTIATE_TEST_SUITE_P(Paths, LinkChoice, ::testing::ValuesIn(kLinkPaths),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialog, OkTakesTheLinkTheGroupShows)
{
    // A radio set from code runs no handler; Ok still uses what the group shows, not a stale type.
    platform.gpibNames = {QStringLiteral("libgpib-not-installed.so.0")};
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    {
        // The blocker lives only inside the braces, so GPIB is checked without the group's handler
        // running. Signals are flowing again before Ok is clicked.
        const QSignalBlocker quiet(c.IOTypeGroup);
        c.IOTypeGPIB->setChecked(true);
    }
    ASSERT_EQ(form->link.LinkType, 1);
    c.SetConnectionOkBtn->click();
    // 4 is GPIB, id 3 plus one, which Ok reads from the checked button even though LinkType was
    // still 1.
    EXPECT_EQ(form->link.LinkType, 4);
    EXPECT_EQ(form->statusText().toStdString(), " GPIB Off-Line ");
}

TEST_F(Dialog, WorksFromTheKeyboardAlone)
{
    auto &c = form->connection;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto focused = [] { return QApplication::focusWidget(); };

    // Opening puts the focus on the chosen link; Escape cancels.
    form->ui.SerialPortAction->trigger();
    // RS232 is the checked link on first opening, so the focus lands on its radio.
    EXPECT_EQ(focused(), c.IOTypeRS232);
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(form->ConnectionPanel->isVisible());
    EXPECT_TRUE(form->ui.SerialPortAction->isEnabled());

    // Tab reaches every field of the chosen link, and Ok and Cancel, and comes back round.
    struct Stops {
        int choice;
        // The fields Tab must reach for that link besides Ok and Cancel. Only RS232 includes
        // BaudRate, as USB runs at a fixed rate.
        std::vector<QWidget *> fields;
    } const cases[] = {
        {0, {c.SetComPort, c.BaudRate}},
        {1, {c.SetComPort}},
        {2, {c.LANIPAddressEdit}},
        {3, {c.GPIBAddress}},
    };
    c.LANIPAddressEdit->setText(QStringLiteral("10.0.0.7")); // entering the field checks it
    for (const Stops &k : cases) {
        form->ui.SerialPortAction->trigger();
        ChooseByArrowKeys(*form, k.choice);
        ASSERT_EQ(c.IOTypeGroup->checkedId(), k.choice);
        QWidget *start = focused();
        ASSERT_EQ(start, c.IOTypeGroup->button(k.choice));
        std::vector<QWidget *> visited;
        // Twenty presses bound a focus chain that never returns to the start. The check after the
        // loop then fails for that link.
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (focused() == start)
                break;
            visited.push_back(focused());
        }
        EXPECT_EQ(focused(), start) << k.choice;
        std::vector<QWidget *> expected = k.fields;
        expected.push_back(c.SetConnectionOkBtn);
        expected.push_back(c.SetComPortCancelBtn);
        for (QWidget *w : expected)
            EXPECT_NE(std::find(visited.begin(), visited.end(), w), visited.end())
                << k.choice << " " << w->objectName().toStdString();
        // Every stop must be the panel or inside it: Tab never leaves the dialog for the page
        // behind it.
        for (QWidget *w : visited)
            EXPECT_TRUE(form->ConnectionPanel->isAncestorOf(w) || w == form->ConnectionPanel)
                << w->objectName().toStdString();
        // Escape closes the panel so the next trigger reopens it for the next link.
        QTest::keyClick(focused(), Qt::Key_Escape);
        ASSERT_FALSE(form->ConnectionPanel->isVisible());
    }
    // No warning here shows that the valid address set before the loop kept the LAN field's entry
    // check quiet on every Tab pass.
    EXPECT_TRUE(platform.messages().empty());

    // Enter presses Ok from a field: a port that does not exist ends off-line.
    form->ui.SerialPortAction->trigger();
    ChooseByArrowKeys(*form, 0);
    c.SetComPort->setFocus(Qt::TabFocusReason);
    // Index 19 is port 20, as the port label numbers ports from index plus one.
    c.SetComPort->setCurrentIndex(19);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|''ZEM-4410'' Connection Off-Line !"});
    EXPECT_FALSE(form->ConnectionPanel->isVisible());

    // Enter on a focused Cancel cancels rather than pressing Ok.
    platform.clearRecords();
    form->ui.SerialPortAction->trigger();
    c.SetComPortCancelBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_FALSE(form->ConnectionPanel->isVisible());
    EXPECT_TRUE(platform.messages().empty());
}

// The three lists answer a choice however it is made: an arrow key or a typed digit on the closed
// list, or the list opened through the accessibility interface and an entry taken there with the
// keys, as a screen reader user does. The handler's mark: the focus goes back to the dialog, and the
// Com Port list shows the chosen port's details.
TEST_F(Dialog, ListChoicesFromKeysAndScreenReaderRunTheHandler)
{
    auto &c = form->connection;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ui.SerialPortAction->trigger();
    struct Path {
        const char *name;
        std::function<void(QComboBox *, int)> choose;
    };
    const Path paths[] = {
        {"arrow", [](QComboBox *box, int) { QTest::keyClick(box, Qt::Key_Down); }},
        {"digit", [](QComboBox *box, int) { QTest::keyClick(box, Qt::Key_3); }},
        {"screen reader",
         [](QComboBox *box, int) {
             // Opens the popup list. Down then Return takes the entry after the current one, and
             // the wait lets the popup close before anything is checked.
             DoAccessibleAction(box, QAccessibleActionInterface::showMenuAction());
             QAbstractItemView *list = box->view();
             ASSERT_TRUE(list->isVisible());
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Return);
             ASSERT_TRUE(TestPlatform::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
         }},
    };
    // Link 0 enables the serial group's two lists, and link 3 the GPIB list.
    for (int link : {0, 3}) {
        c.IOTypeGroup->button(link)->click();
        for (QComboBox *box :
             link == 0 ? std::vector<QComboBox *>{c.SetComPort, c.BaudRate} : std::vector<QComboBox *>{c.GPIBAddress}) {
            for (const Path &path : paths) {
                {
                    // Reset to the first entry without running the handler, so that every path
                    // starts at index 0 and must move away from it.
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(0);
                }
                const int before = box->currentIndex();
                form->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                box->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(TestPlatform::waitUntil([&] { return QApplication::focusWidget() == box; }, 2000))
                    << box->objectName().toStdString() << " before " << path.name;
                path.choose(box, before);
                // Lets queued handling from the choice run before the index and focus are read.
                QApplication::processEvents();
                const std::string what = box->objectName().toStdString() + " by " + path.name;
                EXPECT_NE(box->currentIndex(), before) << what;
                // The window's own focus: a closing list hands the activation back a moment later.
                EXPECT_EQ(form->focusWidget(), form->ConnectionPanel) << what;
                if (box == c.SetComPort) {
                    EXPECT_TRUE(
                        form->PortInfoLab->text().startsWith(QStringLiteral("COM%1: ").arg(box->currentIndex() + 1)))
                        << what << ": " << form->PortInfoLab->text().toStdString();
                }
            }
        }
    }
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Dialog, EnteringTheIpFieldChecksItsText)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    c.IOTypeGroup->button(2)->click();
    c.LANIPAddressEdit->setText(QStringLiteral("abc"));
    // A FocusIn with Tab reason counts as entering the field and runs the check on "abc".
    // ActiveWindowFocusReason below must not.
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
    // Index 19 is the port "20" entry.
    form->connection.SetComPort->setCurrentIndex(19); // COM20: no such device here
    form->connection.SetConnectionOkBtn->click();
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|''ZEM-4410'' Connection Off-Line !"});
    EXPECT_FALSE(form->ConnectionPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_FALSE(form->link.Connected);
}

TEST_F(Dialog, ClosingOffLineAsksAndSendsNothing)
{
    // The platform hands out queued answers to questions in order. False refuses the close, and
    // each close asks once, so two identical lines are recorded.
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
    // With IntegStopped set, closing asks a different question from the off-line one.
    form->cycle.IntegStopped = true;
    platform.answers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(platform.messages(),
              std::vector<std::string>{"Warning|The system being tested is determined to leave ?"});
    form->cycle.IntegStopped = false;
}

} // namespace
