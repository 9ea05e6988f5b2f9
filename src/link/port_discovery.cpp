/*
 * Describes serial devices by reading a copy of the system's folders kept below root_, with every
 * system path mapped through host. describe follows the name's links to a device file, then fills
 * in the stable by-id name, the driver and USB identity from the sys folders, and the owning group
 * and access state. readSysfs must run before readPermission: a port marked NoHardware is no
 * longer Ready, so its permission bits are not judged. usbAdapters describes each ttyUSB and
 * ttyACM entry in name order. PortSummary and PortDetails turn a description into list and detail
 * text.
 */
#include "link/port_discovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace zem {

namespace {

// A file that is missing or unreadable gives the empty text. Only the first line is read, and
// trailing spaces, CR and LF are trimmed.
std::string ReadLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// A text shorter than the prefix never matches. An empty prefix always matches.
bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Vendor and model are joined by one space, for example "FTDI" and "FT232R USB UART". With
// neither, the driver name such as "serial8250" is used. The result is empty when all three are
// empty.
std::string Description(const SerialDevice &d)
{
    std::string text = d.vendor;
    if (!d.model.empty())
        text += (text.empty() ? "" : " ") + d.model;
    if (text.empty())
        text = d.driver;
    return text;
}

} // namespace

PortScanner::PortScanner(fs::path root, PortUser user, std::function<std::string(std::uint32_t)> groupName)
    : root_(std::move(root)), user_(std::move(user)), groupName_(std::move(groupName))
{
}

// relative_path drops the leading "/", so root "/tmp/r" and "/dev/ttyS0" give "/tmp/r/dev/ttyS0".
fs::path PortScanner::host(const std::string &systemPath) const
{
    return root_ / fs::path(systemPath).relative_path();
}

// Follows the links of the last name in turn, as the system would; udev's by-id links are relative,
// a COM link under the data root is usually absolute.
std::string PortScanner::resolve(const std::string &systemPath) const
{
    fs::path p = fs::path(systemPath).lexically_normal();
    // Sixteen hops bound a cycle of links. The path reached at that point is returned as it
    // stands.
    for (int hop = 0; hop < 16; ++hop) {
        std::error_code ec;
        const fs::path h = host(p.string());
        // A path that is not a link, including one that does not exist, ends the walk.
        if (!fs::is_symlink(h, ec))
            break;
        const fs::path target = fs::read_symlink(h, ec);
        if (ec)
            break;
        // A relative target counts from the link's folder: "/dev/serial/by-id/x" to
        // "../../ttyUSB0" normalises to "/dev/ttyUSB0". An absolute target is a system path and is
        // mapped through host on the next hop.
        p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    return p.string();
}

std::string PortScanner::findById(const std::string &device) const
{
    std::error_code ec;
    std::vector<std::string> names;
    // A missing by-id folder sets ec and yields no entries, so the result is empty.
    for (const auto &entry : fs::directory_iterator(host("/dev/serial/by-id"), ec))
        names.push_back(entry.path().filename().string());
    // Sorting makes the first link in name order win when several links lead to the same device.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string link = "/dev/serial/by-id/" + name;
        if (resolve(link) == device)
            return link;
    }
    return {};
}

void PortScanner::readSysfs(SerialDevice &d) const
{
    const std::string kernelName = fs::path(d.device).filename().string();
    const fs::path tty = host("/sys/class/tty") / kernelName;
    std::error_code ec;
    // A standard serial port name with no UART behind it reports the port type 0.
    if (StartsWith(kernelName, "ttyS") && fs::exists(tty / "type", ec) && ReadLine(tty / "type") == "0")
        d.state = PortState::NoHardware;
    // The tty's device link leads to its folder in sys. A tty without one has no driver or USB
    // data, and any NoHardware mark stays.
    const fs::path device = fs::canonical(tty / "device", ec);
    if (ec)
        return;
    std::error_code driverError;
    const fs::path driver = fs::canonical(device / "driver", driverError);
    if (!driverError)
        d.driver = driver.filename().string();
    // The USB device that carries the port is a few folders up: the one that names its vendor.
    std::error_code sysError;
    // The sys folder is made canonical so that the prefix test below compares two paths resolved
    // the same way.
    const fs::path sys = fs::canonical(host("/sys"), sysError);
    fs::path dir = device;
    // The walk climbs at most six parents and stops on leaving sys. The loop's step moves dir to
    // its parent, including after continue.
    for (int up = 0; up < 6 && !sysError && dir.has_relative_path(); ++up, dir = dir.parent_path()) {
        if (!StartsWith(dir.string(), sys.string() + "/"))
            break;
        std::error_code missing;
        if (!fs::exists(dir / "idVendor", missing))
            continue;
        d.vendor = ReadLine(dir / "manufacturer");
        d.model = ReadLine(dir / "product");
        d.serial = ReadLine(dir / "serial");
        // The two ids are joined with a colon, for example "0403" and "6001" give "0403:6001".
        d.usbId = ReadLine(dir / "idVendor") + ":" + ReadLine(dir / "idProduct");
        break;
    }
}

void PortScanner::readPermission(SerialDevice &d) const
{
    struct stat st {};
    // When stat fails, group stays empty and state is left as describe set it.
    if (::stat(host(d.device).c_str(), &st) != 0)
        return;
    if (groupName_)
        d.group = groupName_(st.st_gid);
    if (d.group.empty())
        d.group = std::to_string(st.st_gid);
    // Only a Ready port is judged here, so NoHardware or Missing is kept.
    if (d.state != PortState::Ready)
        return;
    mode_t need = S_IROTH | S_IWOTH;
    mode_t have = st.st_mode;
    // One class of mode bits is chosen, as the kernel does. For example, with mode 0660 and a
    // group the user belongs to, the group bits 060 are needed and present.
    if (st.st_uid == user_.uid) {
        need = S_IRUSR | S_IWUSR;
    } else if (std::find(user_.gids.begin(), user_.gids.end(), st.st_gid) != user_.gids.end()) {
        need = S_IRGRP | S_IWGRP;
    }
    // The superuser opens any device.
    if (user_.uid != 0 && (have & need) != need && !(mayOpen_ && mayOpen_(host(d.device).string())))
        d.state = PortState::NoPermission;
}

SerialDevice PortScanner::describe(const std::string &name) const
{
    SerialDevice d;
    d.name = name;
    // name keeps the path as asked, while device holds the path its links end at.
    const std::string device = resolve(name);
    std::error_code ec;
    // A name that leads to no existing file stays Missing with an empty device.
    if (!fs::exists(host(device), ec))
        return d;
    d.device = device;
    d.state = PortState::Ready;
    // A name already under by-id is its own stable name.
    d.byId = StartsWith(name, "/dev/serial/by-id/") ? name : findById(device);
    readSysfs(d);
    readPermission(d);
    return d;
}

std::vector<SerialDevice> PortScanner::usbAdapters() const
{
    std::error_code ec;
    std::vector<std::string> names;
    // A missing tty class folder yields an empty list.
    for (const auto &entry : fs::directory_iterator(host("/sys/class/tty"), ec)) {
        const std::string name = entry.path().filename().string();
        if (StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<SerialDevice> adapters;
    for (const std::string &name : names) {
        SerialDevice d = describe("/dev/" + name);
        if (d.state == PortState::Missing)
            continue;
        // Adapters are listed under their stable name where udev made one.
        if (!d.byId.empty())
            d.name = d.byId;
        adapters.push_back(std::move(d));
    }
    return adapters;
}

std::string PortSummary(const SerialDevice &d)
{
    switch (d.state) {
    case PortState::Missing:
        return "not present";
    case PortState::NoHardware:
        return d.device + "  no port fitted";
    case PortState::NoPermission:
        return d.device + "  no permission (group " + d.group + ")";
    case PortState::Ready:
        break;
    }
    const std::string what = Description(d);
    // For example "/dev/ttyUSB0  FTDI FT232R USB UART", or just the device when nothing describes
    // it.
    return what.empty() ? d.device : d.device + "  " + what;
}

std::string PortDetails(int comNumber, const SerialDevice &d)
{
    std::string text = "COM" + std::to_string(comNumber) + ": " + d.name;
    // The arrow appears only when the name was a link, for example a by-id name leading to
    // /dev/ttyUSB0.
    if (!d.device.empty() && d.device != d.name)
        text += " \u2192 " + d.device;
    if (!d.byId.empty() && d.byId != d.name)
        text += "\nStable name: " + d.byId;
    const std::string what = Description(d);
    // The USB line is added when either the id or a description is known. The serial number is
    // appended only after it.
    if (!d.usbId.empty() || !what.empty()) {
        text += "\n";
        if (!d.usbId.empty())
            text += "USB " + d.usbId + " ";
        text += what;
        if (!d.serial.empty())
            text += ", serial number " + d.serial;
    }
    switch (d.state) {
    case PortState::Missing:
        text += "\nNo such device.";
        break;
    case PortState::NoHardware:
        text += "\nNo serial port is fitted behind this name.";
        break;
    case PortState::NoPermission:
        text += "\nCannot be opened: no permission. The device belongs to group \"" + d.group
                + "\"; add your user to it (sudo usermod -aG " + d.group + " $USER) and log in again.";
        break;
    case PortState::Ready:
        break;
    }
    return text;
}

} // namespace zem
