// Port discovery against a made-up machine: a folder holding the device files, udev's by-id links and
// the kernel's tty classes as a real system lays them out.

#include "link/port_discovery.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Each test gets its own throwaway root folder, which SetUp fills with device files, by-id links
// and a sysfs-like tree, and TearDown deletes. The scanners built by scanner() resolve every
// absolute path below that root.
class FakeMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random number in the folder name keeps separate test processes from sharing or
        // deleting each other's tree.
        root = fs::temp_directory_path() / ("zem-ports-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        // Device files: plain files stand in for the character devices.
        device("ttyS0",
               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
        // ttyS1 is open to everyone, yet its kernel type file below says 0. The NoHardware result
        // therefore shows that the fitted-hardware check is made before any permission check.
        device("ttyS1", fs::perms::all);
        device("ttyACM0", fs::perms::all);
        const fs::perms groupOnly =
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
        device("ttyUSB0", groupOnly);
        device("ttyUSB1", groupOnly);
        // The targets are relative, as udev writes them, so they resolve from dev/serial/by-id up
        // two folders to root/dev/ttyUSB0.
        link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "../../ttyUSB0");
        link("dev/serial/by-id/usb-Meter_Co_ZEM-4410_0042-if00", "../../ttyACM0");
        // The kernel's view: a fitted UART, a standard name with none, two USB adapters.
        file("sys/class/tty/ttyS0/type", "4");
        // ttyS0's device link leads to a pnp device whose driver link ends in a folder named
        // "serial". That folder name is the driver the test expects for /dev/ttyS0.
        link("sys/class/tty/ttyS0/device", "../../../devices/pnp0/00:01");
        fs::create_directories(root / "sys/bus/pnp/drivers/serial");
        link("sys/devices/pnp0/00:01/driver", "../../../bus/pnp/drivers/serial");
        file("sys/class/tty/ttyS1/type", "0");
        usb("ttyUSB0", "1-1", "ftdi_sio", {"0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3"});
        // The empty strings mean no manufacturer, product or serial files are written. Only the
        // vendor and product ids remain, giving the usb id "067b:2303" with blank names.
        usb("ttyUSB1", "1-3", "pl2303", {"067b", "2303", "", "", ""});
        usb("ttyACM0", "1-2", "cdc_acm", {"1234", "4410", "Meter Co", "ZEM-4410", "0042"});
        // COM links the user made under the data root: one by a stable name, one left dangling.
        link("home/user/ZEM-4410/ports/COM3", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
        link("home/user/ZEM-4410/ports/COM4", "/dev/serial/by-id/usb-unplugged-if00");
    }
    void TearDown() override { fs::remove_all(root); }

    void file(const std::string &path, const std::string &text)
    {
        fs::create_directories((root / path).parent_path());
        // The trailing newline mirrors how sysfs files read. Expected values such as "1234" carry
        // none, so the scanner must strip it.
        std::ofstream(root / path) << text << "\n";
    }
    void link(const std::string &path, const std::string &target)
    {
        fs::create_directories((root / path).parent_path());
        fs::create_symlink(target, root / path);
    }
    void device(const std::string &name, fs::perms perms)
    {
        file("dev/" + name, "");
        // Permissions are set after the file is written, so the mode is exactly the bits given.
        fs::permissions(root / "dev" / name, perms);
    }
    struct Usb {
        std::string vendorId, productId, manufacturer, product, serial;
    };
    void usb(const std::string &tty, const std::string &port, const std::string &driver, const Usb &u)
    {
        // The tty's device link points at the interface folder "port:1.0", but the id and name
        // files sit one level up in the USB device folder.
        const std::string dev = "sys/devices/pci0/usb1/" + port;
        const std::string iface = dev + "/" + port + ":1.0";
        file(dev + "/idVendor", u.vendorId);
        file(dev + "/idProduct", u.productId);
        if (!u.manufacturer.empty())
            file(dev + "/manufacturer", u.manufacturer);
        if (!u.product.empty())
            file(dev + "/product", u.product);
        if (!u.serial.empty())
            file(dev + "/serial", u.serial);
        fs::create_directories(root / "sys/bus/usb/drivers" / driver);
        fs::create_directories(root / iface);
        // Five steps up from the interface folder reach root/sys, and the driver's name is the
        // last part of the link.
        link(iface + "/driver", "../../../../../bus/usb/drivers/" + driver);
        // Three steps up from sys/class/tty/<tty> reach root/sys.
        link("sys/class/tty/" + tty + "/device", "../../../devices/pci0/usb1/" + port + "/" + port + ":1.0");
    }

    // Another user than the files' owner, in their group or not; the group's name is "dialout".
    zem::PortScanner scanner(bool inGroup, bool superuser = false) const
    {
        zem::PortUser user;
        // Adding 1000 to the real uid makes the user differ from the files' owner, so only the
        // group and other bits decide. uid 0 is the superuser.
        user.uid = superuser ? 0 : ::getuid() + 1000;
        if (inGroup)
            user.gids = {::getgid()};
        // The name lookup gives "dialout" only for the process's own gid and an empty name for any
        // other gid.
        const std::uint32_t owner = ::getgid();
        return zem::PortScanner(root, user,
                                [owner](std::uint32_t gid) { return gid == owner ? std::string("dialout") : ""; });
    }

    fs::path root;
};

TEST_F(FakeMachine, DescribesEachKindOfPort)
{
    struct Case {
        const char *name;
        bool inGroup;
        const char *device, *byId, *driver, *vendor, *model, *serial, *usbId;
        zem::PortState state;
    };
    using S = zem::PortState;
    const std::string ftdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    const Case cases[] = {
        {"/dev/ttyS0", true, "/dev/ttyS0", "", "serial", "", "", "", "", S::Ready},
        {"/dev/ttyS1", true, "/dev/ttyS1", "", "", "", "", "", "", S::NoHardware},
        {"/dev/ttyS7", true, "", "", "", "", "", "", "", S::Missing},
        {"/dev/ttyACM0", false, "/dev/ttyACM0", "/dev/serial/by-id/usb-Meter_Co_ZEM-4410_0042-if00", "cdc_acm",
         "Meter Co", "ZEM-4410", "0042", "1234:4410", S::Ready},
        {"/dev/ttyUSB0", true, "/dev/ttyUSB0", ftdi.c_str(), "ftdi_sio", "FTDI", "FT232R USB UART", "A1B2C3",
         "0403:6001", S::Ready},
        {ftdi.c_str(), true, "/dev/ttyUSB0", ftdi.c_str(), "ftdi_sio", "FTDI", "FT232R USB UART", "A1B2C3", "0403:6001",
         S::Ready},
        {"/home/user/ZEM-4410/ports/COM3", false, "/dev/ttyUSB0", ftdi.c_str(), "ftdi_sio", "FTDI", "FT232R USB UART",
         "A1B2C3", "0403:6001", S::NoPermission},
        {"/home/user/ZEM-4410/ports/COM4", true, "", "", "", "", "", "", "", S::Missing},
        {"/dev/ttyUSB1", false, "/dev/ttyUSB1", "", "pl2303", "", "", "", "067b:2303", S::NoPermission},
    };
    for (const Case &k : cases) {
        // A fresh scanner is built for each case because group membership differs between cases.
        const zem::SerialDevice d = scanner(k.inGroup).describe(k.name);
        EXPECT_EQ(d.name, k.name);
        EXPECT_EQ(d.device, k.device) << k.name;
        EXPECT_EQ(d.byId, k.byId) << k.name;
        EXPECT_EQ(d.driver, k.driver) << k.name;
        EXPECT_EQ(d.vendor, k.vendor) << k.name;
        EXPECT_EQ(d.model, k.model) << k.name;
        EXPECT_EQ(d.serial, k.serial) << k.name;
        EXPECT_EQ(d.usbId, k.usbId) << k.name;
        EXPECT_EQ(d.state, k.state) << k.name << " in group " << k.inGroup;
        // A missing device has no file to take a group from, so the group is checked only for
        // ports that exist.
        if (d.state != S::Missing) {
            EXPECT_EQ(d.group, "dialout") << k.name;
        }
    }
}

TEST_F(FakeMachine, PermissionFollowsOwnerGroupAndOthers)
{
    struct Case {
        const char *name;
        bool inGroup, superuser;
        zem::PortState state;
    };
    using S = zem::PortState;
    const Case cases[] = {
        {"/dev/ttyUSB1", false, false, S::NoPermission}, // group read-write only, user not in it
        {"/dev/ttyUSB1", true, false, S::Ready},
        {"/dev/ttyUSB1", false, true, S::Ready},     // the superuser opens anything
        {"/dev/ttyACM0", false, false, S::Ready},    // open to everyone
        {"/dev/ttyS1", false, false, S::NoHardware}, // no UART: that comes first
    };
    for (const Case &k : cases)
        EXPECT_EQ(scanner(k.inGroup, k.superuser).describe(k.name).state, k.state)
            << k.name << " group " << k.inGroup << " root " << k.superuser;

    // An access list the mode bits do not show: the system's own answer wins.
    zem::PortScanner granted = scanner(false);
    std::string asked;
    // The hook replaces the mode-bit test. Returning true makes a group-only device Ready for a
    // user outside the group.
    granted.setAccessCheck([&asked](const std::string &path) {
        asked = path;
        return true;
    });
    EXPECT_EQ(granted.describe("/dev/ttyUSB1").state, S::Ready);
    // The hook receives the device's full path below the fake root, not the name as the user typed
    // it.
    EXPECT_EQ(asked, (root / "dev/ttyUSB1").string());

    // The file's owner uses the owner's bits.
    fs::permissions(root / "dev/ttyUSB1", fs::perms::owner_read | fs::perms::owner_write);
    // This scanner uses the real uid, so it is the owner. It has no group-name lookup, so the
    // group reads as the plain number.
    const zem::PortScanner owner(root, zem::PortUser{::getuid(), {}}, nullptr);
    EXPECT_EQ(owner.describe("/dev/ttyUSB1").state, S::Ready);
    EXPECT_EQ(owner.describe("/dev/ttyUSB1").group, std::to_string(::getgid())); // no name: the number
}

TEST_F(FakeMachine, ListsUsbAdaptersByTheirStableNames)
{
    const auto adapters = scanner(true).usbAdapters();
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].name, "/dev/serial/by-id/usb-Meter_Co_ZEM-4410_0042-if00");
    EXPECT_EQ(adapters[0].device, "/dev/ttyACM0");
    EXPECT_EQ(adapters[1].name, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    EXPECT_EQ(adapters[1].device, "/dev/ttyUSB0");
    EXPECT_EQ(adapters[2].name, "/dev/ttyUSB1"); // no by-id link: the kernel's name
    // A tty class entry whose device file is gone is no adapter.
    fs::remove(root / "dev/ttyUSB1");
    EXPECT_EQ(scanner(true).usbAdapters().size(), 2u);
}

TEST_F(FakeMachine, SummaryAndDetailsSayWhatTheUserCanDo)
{
    const auto s = scanner(false);
    EXPECT_EQ(zem::PortSummary(s.describe("/dev/ttyACM0")), "/dev/ttyACM0  Meter Co ZEM-4410");
    // The user is outside the group, and ttyS0 is group-only, so the summary names the group to
    // join instead of the driver.
    EXPECT_EQ(zem::PortSummary(s.describe("/dev/ttyS0")), "/dev/ttyS0  no permission (group dialout)");
    EXPECT_EQ(zem::PortSummary(scanner(true).describe("/dev/ttyS0")), "/dev/ttyS0  serial");
    EXPECT_EQ(zem::PortSummary(s.describe("/dev/ttyS1")), "/dev/ttyS1  no port fitted");
    EXPECT_EQ(zem::PortSummary(s.describe("/dev/ttyS9")), "not present");

    // The number given becomes the "COM3" prefix. The arrow shows the resolved device, followed by
    // the stable name, the USB description and advice on joining the group.
    EXPECT_EQ(zem::PortDetails(3, s.describe("/home/user/ZEM-4410/ports/COM3")),
              "COM3: /home/user/ZEM-4410/ports/COM3 \u2192 /dev/ttyUSB0\n"
              "Stable name: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
              "USB 0403:6001 FTDI FT232R USB UART, serial number A1B2C3\n"
              "Cannot be opened: no permission. The device belongs to group \"dialout\"; add your user to it "
              "(sudo usermod -aG dialout $USER) and log in again.");
    EXPECT_EQ(zem::PortDetails(1, scanner(true).describe("/dev/ttyS0")), "COM1: /dev/ttyS0\nserial");
    // A missing port shows only its name and a one-line notice.
    EXPECT_EQ(zem::PortDetails(8, s.describe("/dev/ttyS7")), "COM8: /dev/ttyS7\nNo such device.");
}

} // namespace
