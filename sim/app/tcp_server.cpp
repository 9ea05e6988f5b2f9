/*
 * Serves the meter over TCP. TcpServer accepts clients and owns one TcpConnection per socket,
 * keyed by a rising id. Each connection passes received bytes to the Endpoint base and buffers
 * replies in out_, writing as much as the socket takes and asking for POLLOUT only while bytes
 * remain. On end of stream, a socket error or a fault pull, shut closes the socket, marks the
 * endpoint gone and has the server drop the connection in a posted task.
 */
#include "tcp_server.h"

#include "net_util.h"
#include "simulator.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zem::sim {

TcpConnection::TcpConnection(Simulator &sim, TcpServer &server, int id, int fd)
    : Endpoint(sim, "tcp"), server_(server), id_(id), fd_(fd)
{
    sim_.log().event("tcp", "connect " + peerAddress(fd_));
    sim_.loop().watch(fd_, POLLIN, [this](short revents) { onEvent(revents); });
}

TcpConnection::~TcpConnection()
{
    if (fd_ >= 0) {
        sim_.loop().unwatch(fd_);
        ::close(fd_);
    }
}

void TcpConnection::onEvent(short revents)
{
    // flush may shut the connection and set fd_ to -1, so the check follows it.
    if (revents & POLLOUT)
        flush();
    if (fd_ < 0)
        return;
    // A hang-up or error also goes to recv, which then returns 0 or fails and leads to shut.
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            receive(std::string_view(buffer, static_cast<std::size_t>(n)));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            shut("disconnect");
        }
    }
}

void TcpConnection::deliver(std::string_view bytes, bool)
{
    out_.append(bytes);
    flush();
}

void TcpConnection::flush()
{
    while (fd_ >= 0 && !out_.empty()) {
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        // The socket buffer is full: stop here and let the POLLOUT request below resume the write.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // A zero-byte send or a hard error ends the connection.
        shut("disconnect");
        return;
    }
    if (fd_ >= 0)
        sim_.loop().setEvents(fd_, out_.empty() ? POLLIN : (POLLIN | POLLOUT));
}

void TcpConnection::shut(const char *why)
{
    if (fd_ < 0)
        return;
    sim_.log().event("tcp", why);
    sim_.loop().unwatch(fd_);
    ::close(fd_);
    fd_ = -1;
    markGone();
    server_.forget(id_);
}

void TcpConnection::pull() { shut("closed by fault"); }

TcpServer::~TcpServer()
{
    // Connections close before the listening socket.
    connections_.clear();
    if (listenFd_ >= 0) {
        sim_.loop().unwatch(listenFd_);
        ::close(listenFd_);
    }
}

bool TcpServer::listen(const std::string &host, int port, std::string &error)
{
    listenFd_ = listenTcp(host, port, error);
    if (listenFd_ < 0)
        return false;
    address_ = localAddress(listenFd_);
    sim_.loop().watch(listenFd_, POLLIN, [this](short) { onAccept(); });
    return true;
}

void TcpServer::onAccept()
{
    while (true) {
        const int fd = acceptClient(listenFd_);
        if (fd < 0)
            return;
        const int id = nextId_++;
        connections_.emplace(id, std::make_unique<TcpConnection>(sim_, *this, id, fd));
    }
}

void TcpServer::forget(int id)
{
    // The erase is posted rather than done at once because shut runs inside the connection's own
    // onEvent or flush. Destroying the connection now would leave those calls running on a freed
    // object.
    sim_.loop().post([this, id] { connections_.erase(id); });
}

} // namespace zem::sim
