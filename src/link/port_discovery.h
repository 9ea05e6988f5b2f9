#pragma once
// What the system says of the serial device behind a COM number: the kernel device it ends at, its
// stable by-id name, the USB adapter's vendor, model and serial number, and whether this user may
// open it. Everything is read below a root folder standing in for "/" (the device files under dev/,
// the kernel's tty classes under sys/), so that a folder built by hand can stand in for a machine.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zem {

// Who opens the port: the user and every group the user's process belongs to.
struct PortUser {
    std::uint32_t uid = 0;
    std::vector<std::uint32_t> gids;
};

enum class PortState {
    Missing,      // no such device (or a link that leads nowhere)
    NoHardware,   // a standard serial port name with no UART behind it
    NoPermission, // the device exists but this user may not read and write it
    Ready,
};

struct SerialDevice {
    std::string name;   // as asked, for example /dev/ttyS0 or a link under the data root
    std::string device; // the device file it ends at, /dev/ttyUSB0; empty when missing
    std::string byId;   // its stable name under /dev/serial/by-id, when udev made one
    std::string driver; // the kernel driver: serial8250, cdc_acm, ftdi_sio...
    std::string vendor; // USB manufacturer, model and serial number, where the adapter says them
    std::string model;
    std::string serial;
    std::string usbId; // "0403:6001"
    PortState state = PortState::Missing;
    std::string group; // the group that owns the device file
};

class PortScanner {
public:
    // groupName turns a group number into its name; the empty text when it has none.
    PortScanner(std::filesystem::path root, PortUser user, std::function<std::string(std::uint32_t)> groupName);

    // Asked when the mode bits refuse the user: the system's own answer (access lists, say) for the
    // device file's path in the root.
    void setAccessCheck(std::function<bool(const std::string &)> mayOpen) { mayOpen_ = std::move(mayOpen); }

    // Describes the device behind name (a path as the system sees it; links are followed, absolute
    // targets inside the root).
    SerialDevice describe(const std::string &name) const;
    // Every USB serial adapter (ttyUSB and ttyACM) by its stable by-id name where it has one, in
    // name order.
    std::vector<SerialDevice> usbAdapters() const;

private:
    std::filesystem::path host(const std::string &systemPath) const;
    std::string resolve(const std::string &systemPath) const;
    void readSysfs(SerialDevice &d) const;
    void readPermission(SerialDevice &d) const;
    std::string findById(const std::string &device) const;

    std::filesystem::path root_;
    PortUser user_;
    std::function<std::string(std::uint32_t)> groupName_;
    std::function<bool(const std::string &)> mayOpen_;
};

// One line for the COM number's list entry: "/dev/ttyUSB0  FTDI FT232R USB UART", or why it
// cannot be used ("not present", "no permission").
std::string PortSummary(const SerialDevice &d);
// The details shown for the chosen COM number, several lines: the device, what the system says of
// it and, when it cannot be opened for lack of permission, the group to join.
std::string PortDetails(int comNumber, const SerialDevice &d);

} // namespace zem
