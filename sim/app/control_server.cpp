/*
 * Accepts clients on a Unix socket, reads newline-ended commands from each, and writes back the
 * simulator's answer to each one followed by a newline. Each client's pending input and output
 * live in a map keyed by its descriptor. The event loop calls onClient when the socket is
 * readable, and also when it is writable while output is still queued. Dropping a client unwatches
 * and closes its descriptor before erasing its buffers.
 */
#include "control_server.h"

#include "net_util.h"
#include "simulator.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zem::sim {

ControlServer::~ControlServer()
{
    // drop() erases the entry, so the loop always takes the first remaining client instead of
    // iterating over a changing map.
    while (!clients_.empty())
        drop(clients_.begin()->first);
    if (listenFd_ >= 0) {
        sim_.loop().unwatch(listenFd_);
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
}

bool ControlServer::listen(const std::string &path, std::string &error)
{
    listenFd_ = listenUnix(path, error);
    if (listenFd_ < 0)
        return false;
    path_ = path;
    sim_.loop().watch(listenFd_, POLLIN, [this](short) { onAccept(); });
    return true;
}

void ControlServer::onAccept()
{
    while (true) {
        const int fd = acceptClient(listenFd_);
        if (fd < 0)
            return;
        // Assignment rather than emplace clears buffers left under a reused descriptor number.
        clients_[fd] = Client{};
        sim_.loop().watch(fd, POLLIN, [this, fd](short revents) { onClient(fd, revents); });
    }
}

void ControlServer::drop(int fd)
{
    sim_.loop().unwatch(fd);
    ::close(fd);
    clients_.erase(fd);
}

void ControlServer::onClient(int fd, short revents)
{
    Client &client = clients_[fd];
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A zero-byte recv means the peer closed. EAGAIN and EINTR keep the client and go on to
        // flush any output.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return drop(fd);
        if (n > 0)
            client.in.append(buffer, static_cast<std::size_t>(n));
        std::size_t eol;
        // An unfinished line stays in client.in until a later recv completes it. For example,
        // "a\nb" answers "a" and keeps "b".
        while ((eol = client.in.find('\n')) != std::string::npos) {
            const std::string line = client.in.substr(0, eol);
            client.in.erase(0, eol + 1);
            client.out += sim_.control(line) + "\n";
        }
    }
    // A short send leaves the rest queued. EAGAIN ends the loop and waits for POLLOUT instead of
    // spinning.
    while (!client.out.empty()) {
        const ssize_t n = ::send(fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return drop(fd);
            break;
        }
        client.out.erase(0, static_cast<std::size_t>(n));
    }
    // POLLOUT is asked for only while output remains, since a writable socket would otherwise wake
    // the loop on every turn.
    sim_.loop().setEvents(fd, client.out.empty() ? POLLIN : (POLLIN | POLLOUT));
}

} // namespace zem::sim
