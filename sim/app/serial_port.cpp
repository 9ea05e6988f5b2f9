#include "serial_port.h"

#include "simulator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zem::sim {

namespace fs = std::filesystem;

SerialPort::SerialPort(Simulator &sim, std::string name, fs::path dataRoot, bool pace)
    : Endpoint(sim, "serial"), name_(std::move(name)), dataRoot_(std::move(dataRoot)), pace_(pace)
{
}

SerialPort::~SerialPort() { closePty(); }

bool SerialPort::open(std::string &error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("pty: ") + std::strerror(errno);
        closePty();
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        closePty();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error = slavePath_ + ": " + std::strerror(errno);
        closePty();
        return false;
    }
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(slave_, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    std::error_code ec;
    fs::create_directories(dataRoot_ / "ports", ec);
    if (ec) {
        error = (dataRoot_ / "ports").string() + ": " + ec.message();
        closePty();
        return false;
    }
    // Made beside the link and renamed over it, so a stale link from an earlier run is replaced
    // in one step.
    const fs::path link = linkPath();
    const fs::path fresh = link.string() + ".new";
    fs::remove(fresh, ec);
    fs::create_symlink(slavePath_, fresh, ec);
    if (!ec)
        fs::rename(fresh, link, ec);
    if (ec) {
        error = link.string() + ": " + ec.message();
        closePty();
        return false;
    }
    sim_.loop().watch(master_, POLLIN, [this](short revents) { onEvent(revents); });
    sim_.log().event("serial", "open " + name_ + " " + slavePath_);
    return true;
}

void SerialPort::closePty()
{
    // The link goes first: whoever notices the hang-up must not still find the port.
    std::error_code ec;
    const fs::path link = linkPath();
    // Only our own link is removed; another simulator may have taken the name since.
    if (!slavePath_.empty() && fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == slavePath_)
        fs::remove(link, ec);
    if (drainTimer_ != 0) {
        sim_.loop().cancel(drainTimer_);
        drainTimer_ = 0;
    }
    if (master_ >= 0) {
        sim_.loop().unwatch(master_);
        ::close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    out_.clear();
}

void SerialPort::pull()
{
    if (gone())
        return;
    sim_.log().event("serial", "pulled " + name_);
    markGone();
    closePty();
}

void SerialPort::replug()
{
    if (!gone())
        return;
    std::string error;
    if (!open(error)) {
        sim_.log().event("serial", "replug failed: " + error);
        return;
    }
    markPresent();
}

void SerialPort::onEvent(short revents)
{
    if (revents & POLLOUT)
        drain();
    if (master_ < 0 || !(revents & POLLIN))
        return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0)
        receive(std::string_view(buffer, static_cast<std::size_t>(n)));
}

int SerialPort::baudRate() const
{
    termios tio{};
    if (tcgetattr(master_, &tio) != 0)
        return 0;
    static constexpr std::pair<speed_t, int> table[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    const speed_t speed = cfgetospeed(&tio);
    for (const auto &[code, baud] : table)
        if (code == speed)
            return baud;
    return 0; // B0 or a rate we do not pace
}

void SerialPort::deliver(std::string_view bytes, bool)
{
    if (master_ < 0)
        return;
    out_.append(bytes);
    drain();
}

void SerialPort::drain()
{
    if (drainTimer_ != 0) {
        sim_.loop().cancel(drainTimer_);
        drainTimer_ = 0;
    }
    if (master_ < 0)
        return;
    sim_.loop().setEvents(master_, POLLIN);
    const auto now = Clock::now();
    const int baud = pace_ ? baudRate() : 0;
    std::size_t budget = out_.size();
    std::chrono::nanoseconds charTime{0};
    if (baud > 0) {
        // Ten bits a character (start, 8 data, stop). The line keeps its own clock so that late
        // timers do not slow it down; after a pause it starts again from now.
        charTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
        if (nextSend_ + std::chrono::milliseconds(5) < now)
            nextSend_ = now;
        if (nextSend_ > now) {
            drainTimer_ = sim_.loop().at(nextSend_, [this] { drainTimer_ = 0; drain(); });
            return;
        }
        // Every character whose time has come, and those of the next 2 ms.
        budget = static_cast<std::size_t>((now + std::chrono::milliseconds(2) - nextSend_) / charTime);
        budget = std::max<std::size_t>(1, budget);
    }
    const std::size_t chunk = std::min(budget, out_.size());
    const ssize_t n = chunk == 0 ? 0 : ::write(master_, out_.data(), chunk);
    if (n > 0) {
        out_.erase(0, static_cast<std::size_t>(n));
        if (baud > 0)
            nextSend_ += charTime * n;
    }
    if (out_.empty())
        return;
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        out_.clear();
        return;
    }
    if (n <= 0) {
        // The application is not reading and the pty buffer is full.
        sim_.loop().setEvents(master_, POLLIN | POLLOUT);
        return;
    }
    drainTimer_ = sim_.loop().at(baud > 0 ? nextSend_ : now, [this] { drainTimer_ = 0; drain(); });
}

} // namespace zem::sim
