#include "serial_port.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
speed_t speedFor(int baud)
{
    switch (baud) {
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

// The component's receive buffer held 38500 characters; a program that does not read for a long time
// loses the oldest, as the device driver would.
constexpr std::size_t kReceiveCapacity = 38500;
} // namespace

SerialPort::SerialPort(QObject *parent) : QObject(parent) {}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const QString &device)
{
    close();
    error_.clear();
    const QByteArray path = device.toLocal8Bit();
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1 with a non-blocking descriptor: an empty queue reads as EAGAIN, so a read of 0 can only
    // mean a hung-up device.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedFor(baud_));
    ::cfsetospeed(&tio, speedFor(baud_));
    ::tcsetattr(fd, TCSANOW, &tio);
    // Pseudo-terminals have no modem lines; raising them may fail there and that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);

    {
        std::lock_guard<std::mutex> lock(mutex_);
        fd_ = fd;
        lost_ = false;
        pending_.clear();
        lastDsr_ = -1;
    }
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { handleReadable(); });
    modemTimer_ = new QTimer(this);
    modemTimer_->setInterval(250);
    connect(modemTimer_, &QTimer::timeout, this, [this] { pollModemLines(); });
    modemTimer_->start();
    pollModemLines();
    return true;
}

void SerialPort::close()
{
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (modemTimer_ != nullptr) {
        delete modemTimer_;
        modemTimer_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    lost_ = false;
}

void SerialPort::setBaudRate(int baud)
{
    std::lock_guard<std::mutex> lock(mutex_);
    baud_ = baud;
    applyBaud();
}

void SerialPort::applyBaud()
{
    if (fd_ < 0)
        return;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return;
    ::cfsetispeed(&tio, speedFor(baud_));
    ::cfsetospeed(&tio, speedFor(baud_));
    ::tcsetattr(fd_, TCSANOW, &tio);
}

void SerialPort::pullFromDevice()
{
    if (fd_ < 0 || lost_)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            pending_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file or an I/O error: the device is gone (a pseudo-terminal whose other side
        // closed reports EIO, a removed USB adapter ENODEV or EIO).
        markLost();
        break;
    }
    if (pending_.size() > kReceiveCapacity)
        pending_.erase(0, pending_.size() - kReceiveCapacity);
}

std::string SerialPort::readAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pullFromDevice();
    std::string out;
    out.swap(pending_);
    return out;
}

std::string SerialPort::read(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pullFromDevice();
    const std::size_t take = std::min(pending_.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::string out = pending_.substr(0, take);
    pending_.erase(0, take);
    return out;
}

int SerialPort::bytesWaiting()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pullFromDevice();
    return static_cast<int>(pending_.size());
}

bool SerialPort::write(const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || lost_)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The output queue is full at a low baud rate: wait for it to drain a little.
            ::tcdrain(fd_);
            continue;
        }
        markLost();
        return false;
    }
    return true;
}

void SerialPort::handleReadable()
{
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t before = pending_.size();
    pullFromDevice();
    const std::size_t after = pending_.size();
    lock.unlock();
    if (after > before && onReceived)
        onReceived(static_cast<int>(after - before));
}

void SerialPort::pollModemLines()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (fd_ < 0 || lost_)
        return;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) {
        if (errno == EIO || errno == ENODEV || errno == ENXIO)
            markLost();
        return; // no modem lines on this device (a pseudo-terminal)
    }
    const int dsr = (lines & TIOCM_DSR) != 0 ? 1 : 0;
    if (lastDsr_ >= 0 && dsr != lastDsr_) {
        lastDsr_ = dsr;
        lock.unlock();
        if (onLineChange)
            onLineChange();
        return;
    }
    lastDsr_ = dsr;
}

void SerialPort::markLost()
{
    if (lost_)
        return;
    lost_ = true;
    // Found on whichever thread read or wrote; the port's events belong to the window thread. A
    // hung-up device keeps signalling readable: stop listening until the port is reopened.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (notifier_ != nullptr)
                notifier_->setEnabled(false);
            if (modemTimer_ != nullptr)
                modemTimer_->stop();
            if (onLineChange)
                onLineChange();
        },
        Qt::QueuedConnection);
}
