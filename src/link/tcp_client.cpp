/*
 * Wraps one non-blocking IPv4 TCP socket behind mutex_. connectTo opens it with a bounded connect,
 * and write sends with a bounded wait for send room. Every read path first calls drainSocket,
 * which moves whatever the kernel holds into buffer_ and notes a close by the peer. isConnected,
 * hasData, waitForData and readAll then answer from buffer_, so bytes received before a close are
 * still handed out. waitForData polls without the lock and afterwards checks that the socket it
 * polled is still the open one.
 */
#include "tcp_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

TcpClient::~TcpClient()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeSocket();
}

void TcpClient::closeSocket()
{
    // Every caller holds mutex_. The closed flag and buffer are reset with the descriptor so a new
    // connection starts with nothing left from the old one.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    peerClosed_ = false;
    buffer_.clear();
}

bool TcpClient::connectTo(const std::string &host, unsigned short port, int timeoutMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeSocket();
    error_.clear();
    host_ = host;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Only dotted IPv4 text is accepted; a host name fails here with no lookup.
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error_ = "not an IPv4 address: " + host;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    if (rc != 0 && errno != EINPROGRESS) {
        error_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // A non-blocking connect that reports EINPROGRESS is finished by waiting for the socket to
    // become writable; SO_ERROR then tells whether it succeeded.
    if (rc != 0) {
        pollfd p{fd, POLLOUT, 0};
        do {
            rc = ::poll(&p, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        if (rc <= 0) {
            error_ = rc == 0 ? "connection timed out" : std::strerror(errno);
            ::close(fd);
            return false;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            error_ = std::strerror(soError);
            ::close(fd);
            return false;
        }
    }
    // Commands are short lines; send each at once rather than waiting to fill a segment.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    peerClosed_ = false;
    return true;
}

void TcpClient::drainSocket()
{
    if (fd_ < 0 || peerClosed_)
        return;
    char chunk[8192];
    for (;;) {
        // MSG_DONTWAIT keeps each read from blocking; the loop runs until the kernel has nothing
        // left.
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        peerClosed_ = true; // orderly close (0) or a reset
        return;
    }
}

bool TcpClient::isConnected()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0)
        return false;
    drainSocket();
    // After the peer closes, the link still counts as connected until the buffered reply has been
    // taken.
    return !peerClosed_ || !buffer_.empty();
}

void TcpClient::disconnect()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0)
        return;
    // Data still arriving is read and dropped before the sending side is shut and the socket
    // closed.
    drainSocket();
    buffer_.clear();
    ::shutdown(fd_, SHUT_WR);
    closeSocket();
}

bool TcpClient::write(const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            // Each wait for send room is capped at 3 s; if it runs out, false is returned and part
            // of the bytes may already have gone.
            if (::poll(&p, 1, 3000) <= 0) {
                error_ = "write timed out";
                return false;
            }
            continue;
        }
        // Any other send error marks the peer closed, so isConnected turns false once the buffer
        // is empty.
        error_ = std::strerror(errno);
        peerClosed_ = true;
        return false;
    }
    return true;
}

bool TcpClient::writeLine(const std::string &line)
{
    return write(line + "\r\n");
}

bool TcpClient::hasData()
{
    std::lock_guard<std::mutex> lock(mutex_);
    drainSocket();
    return !buffer_.empty();
}

bool TcpClient::waitForData(int timeoutMs)
{
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        drainSocket();
        if (!buffer_.empty())
            return true;
        if (fd_ < 0 || peerClosed_)
            return false;
        fd = fd_;
    }
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so EINTR restarts and wake-ups that bring no data do not extend
    // the total wait.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ != fd)
            return false; // closed meanwhile
        drainSocket();
        if (!buffer_.empty())
            return true;
        if (peerClosed_)
            return false;
    }
}

std::string TcpClient::readAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    drainSocket();
    std::string out;
    // The swap hands the whole buffer to the caller and leaves buffer_ empty.
    out.swap(buffer_);
    return out;
}
