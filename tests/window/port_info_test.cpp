// The connection dialog says what is behind each COM number, read from a made-up device tree.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

class PortInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        device("ttyS0");
        file("sys/class/tty/ttyS0/type", "4");
        device("ttyS1");
        file("sys/class/tty/ttyS1/type", "0"); // a name with no UART behind it
        device("ttyACM0");
        usb("ttyACM0", "1-2", {"1234", "4410", "Meter Co", "ZEM-4410", "0042"});
        link("dev/serial/by-id/usb-Meter_Co_ZEM-4410_0042-if00", "../../ttyACM0");
        // An adapter for its group only, and the user is not in it.
        device("ttyUSB0");
        fs::permissions(fs::path(root) / "dev/ttyUSB0", fs::perms::owner_read | fs::perms::owner_write
                                                            | fs::perms::group_read | fs::perms::group_write);
        usb("ttyUSB0", "1-1", {"0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3"});
        link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "../../ttyUSB0");

        platform.deviceRoot = dir.path();
        platform.portUser = zem::PortUser{::getuid() + 1000, {}};
        const std::uint32_t owner = ::getgid();
        platform.groupNames = [owner](std::uint32_t gid) { return gid == owner ? std::string("dialout") : ""; };
        form = std::make_unique<TZEMForm>(platform);
        form->show();
    }

    void file(const std::string &path, const std::string &text)
    {
        fs::create_directories((fs::path(root) / path).parent_path());
        std::ofstream(fs::path(root) / path) << text << "\n";
    }
    void link(const std::string &path, const std::string &target)
    {
        fs::create_directories((fs::path(root) / path).parent_path());
        fs::create_symlink(target, fs::path(root) / path);
    }
    void device(const std::string &name)
    {
        file("dev/" + name, "");
        fs::permissions(fs::path(root) / "dev" / name, fs::perms::all);
    }
    struct Usb {
        std::string vendorId, productId, manufacturer, product, serial;
    };
    void usb(const std::string &tty, const std::string &port, const Usb &u)
    {
        const std::string dev = "sys/devices/usb1/" + port;
        file(dev + "/idVendor", u.vendorId);
        file(dev + "/idProduct", u.productId);
        file(dev + "/manufacturer", u.manufacturer);
        file(dev + "/product", u.product);
        file(dev + "/serial", u.serial);
        fs::create_directories(fs::path(root) / dev / (port + ":1.0"));
        link("sys/class/tty/" + tty + "/device", "../../../devices/usb1/" + port + "/" + port + ":1.0");
    }

    QString shown(int comIndex) const
    {
        return form->connection.SetComPort->itemData(comIndex, Qt::AccessibleDescriptionRole).toString();
    }
    // The open list paints each entry as wide as the number and what is behind it: the delegate's
    // size follows the text it paints.
    bool paintsWholeLine(int comIndex, const QString &line) const
    {
        QAbstractItemView *view = form->connection.SetComPort->view();
        QStyleOptionViewItem option;
        option.initFrom(view);
        const QModelIndex index = view->model()->index(comIndex, 0);
        return view->itemDelegate()->sizeHint(option, index).width() >= view->fontMetrics().horizontalAdvance(line);
    }

    QTemporaryDir dir;
    std::string root;
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(PortInfo, EachComNumberShowsItsDeviceAndWhatTheSystemSays)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    ASSERT_TRUE(form->PortInfoPanel->isVisible());
    // RS232: COMn is ttyS(n-1).
    EXPECT_EQ(shown(0), "/dev/ttyS0");
    EXPECT_EQ(shown(1), "/dev/ttyS1  no port fitted");
    EXPECT_EQ(shown(2), "not present");
    EXPECT_TRUE(paintsWholeLine(1, "2    /dev/ttyS1  no port fitted"));
    EXPECT_EQ(c.SetComPort->itemText(1), "2"); // the entry itself stays the number
    EXPECT_TRUE(form->PortInfoLab->text().startsWith(
        "COM1: /dev/ttyS0\n\nUSB serial adapters (stable names under /dev/serial/by-id):\n"))
        << form->PortInfoLab->text().toStdString();

    // USB: COMn is ttyACM(n-1), with the adapter's own description.
    c.IOTypeGroup->button(1)->click();
    EXPECT_EQ(shown(0), "/dev/ttyACM0  Meter Co ZEM-4410");
    EXPECT_EQ(form->PortInfoLab->text().toStdString(),
              "COM1: /dev/ttyACM0\n"
              "Stable name: /dev/serial/by-id/usb-Meter_Co_ZEM-4410_0042-if00\n"
              "USB 1234:4410 Meter Co ZEM-4410, serial number 0042\n"
              "\n"
              "USB serial adapters (stable names under /dev/serial/by-id):\n"
              "usb-Meter_Co_ZEM-4410_0042-if00 (ttyACM0): COM1\n"
              "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 (ttyUSB0): no COM number, no permission (group dialout)\n"
              "To use one, link "
                  + platform.dataRoot().toStdString() + "/ports/COMn to its stable name.");

    // LAN and GPIB have no serial port to describe; Cancel takes the panel away with the dialog.
    c.IOTypeGroup->button(2)->click();
    EXPECT_FALSE(form->PortInfoPanel->isVisible());
    c.IOTypeGroup->button(0)->click();
    EXPECT_TRUE(form->PortInfoPanel->isVisible());
    c.SetComPortCancelBtn->click();
    EXPECT_FALSE(form->PortInfoPanel->isVisible());
}

TEST_F(PortInfo, APortWithoutPermissionNamesTheGroupToJoin)
{
    // COM2 on RS232 made to lead to the adapter the user may not open.
    fs::remove(fs::path(root) / "dev/ttyS1");
    fs::create_symlink("ttyUSB0", fs::path(root) / "dev/ttyS1");
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    EXPECT_EQ(shown(1), "/dev/ttyUSB0  no permission (group dialout)");
    // An index changed from outside the program's own fills (no signal blocked): the handler shows
    // the details of the port chosen.
    c.SetComPort->setCurrentIndex(1);
    EXPECT_TRUE(form->PortInfoLab->text().startsWith(
        "COM2: /dev/ttyS1 \u2192 /dev/ttyUSB0\n"
        "Stable name: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
        "USB 0403:6001 FTDI FT232R USB UART, serial number A1B2C3\n"
        "Cannot be opened: no permission. The device belongs to group \"dialout\"; add your user to it "
        "(sudo usermod -aG dialout $USER) and log in again.\n\n"))
        << form->PortInfoLab->text().toStdString();
    // Once in the group, the same port is ready.
    platform.portUser.gids = {::getgid()};
    c.IOTypeGroup->button(1)->click();
    c.IOTypeGroup->button(0)->click();
    EXPECT_EQ(shown(1), "/dev/ttyUSB0  FTDI FT232R USB UART");
}

} // namespace
