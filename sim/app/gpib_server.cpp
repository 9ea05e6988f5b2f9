/*
 * Serves a framed request protocol over a Unix socket, one GpibConnection per accepted client.
 * Each frame is decoded into an open, write, read, clear or go-to-local request. Each request is
 * answered with a Result frame carrying status, error code, count and data. Written bytes go to
 * the meter as lines. The meter's replies come back through deliver() and are handed out only
 * while a read is pending, until the read's byte limit or end of message, or as a time-out when
 * its timer fires. Injected fault rules can fail a call before it acts. The server owns
 * connections by id, can pull the device so that every connection shuts, and erases shut
 * connections on a later loop turn.
 */
#include "gpib_server.h"

#include "net_util.h"
#include "simulator.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zem::sim {

using namespace zem::gpib;

GpibConnection::GpibConnection(Simulator &sim, GpibServer &server, int id, int fd)
    : Endpoint(sim, "gpib"), server_(server), id_(id), fd_(fd)
{
    sim_.loop().watch(fd_, POLLIN, [this](short revents) { onEvent(revents); });
}

GpibConnection::~GpibConnection()
{
    if (readTimer_ != 0)
        sim_.loop().cancel(readTimer_);
    if (fd_ >= 0) {
        sim_.loop().unwatch(fd_);
        ::close(fd_);
    }
}

void GpibConnection::shut(const char *why)
{
    // A negative fd_ means the connection is already shut, so a second call does nothing.
    // pullDevice() may reach the connection whose own command caused the pull.
    if (fd_ < 0)
        return;
    sim_.log().event("gpib", why);
    if (readTimer_ != 0) {
        sim_.loop().cancel(readTimer_);
        readTimer_ = 0;
    }
    sim_.loop().unwatch(fd_);
    ::close(fd_);
    fd_ = -1;
    markGone();
    // The erase is posted, so this object stays alive until the current handler returns.
    server_.forget(id_);
}

// Pulling any link pulls the whole device, which shuts every connection.
void GpibConnection::pull() { server_.pullDevice(); }

void GpibConnection::onEvent(short revents)
{
    // Flushes queued Result frames, then drops back to POLLIN once nothing is left.
    if ((revents & POLLOUT) && fd_ >= 0) {
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0)
            out_.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return shut("disconnect");
        if (out_.empty())
            sim_.loop().setEvents(fd_, POLLIN);
    }
    if (fd_ < 0 || !(revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    char buffer[8192];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return shut("disconnect");
    if (n < 0)
        return;
    reader_.append(buffer, static_cast<std::size_t>(n));
    // handle() can shut the connection, for example when a written command pulls the device.
    // Frames after that point are left unhandled.
    while (fd_ >= 0) {
        bool bad = false;
        auto frame = reader_.next(bad);
        if (bad)
            return shut("bad frame");
        if (!frame)
            return;
        handle(*frame);
    }
}

void GpibConnection::answer(int sta, int err, std::uint32_t cnt, std::string_view data)
{
    if (fd_ < 0)
        return;
    out_ += encode(Op::Result, 0, resultPayload(sta, err, cnt, data));
    // Sends at once, and only the unsent remainder waits for POLLOUT.
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n > 0)
        out_.erase(0, static_cast<std::size_t>(n));
    if (!out_.empty())
        sim_.loop().setEvents(fd_, POLLIN | POLLOUT);
}

bool GpibConnection::failInjected(GpibCall call)
{
    std::vector<std::string> applied;
    const auto code = sim_.faults().gpibFailure(call, applied);
    if (!code)
        return false;
    for (const auto &rule : applied)
        sim_.log().event("gpib", "fault " + rule);
    // A time-out abort is reported with TIMO as well, as the driver does.
    answer(ERR | (*code == EABO ? TIMO : 0), *code, 0);
    return true;
}

bool GpibConnection::deviceAbsent()
{
    // Nobody answers at that address: no listener, no talker.
    if (server_.deviceGone() || pad_ != server_.address()) {
        // Only the primary address from Open is compared with the server's address.
        answer(ERR, ENOL, 0);
        return true;
    }
    return false;
}

void GpibConnection::handle(const Frame &frame)
{
    const std::string &p = frame.payload;
    switch (frame.op) {
    case Op::Open:
        // The addresses are stored before the fault check, so a failed ibdev still sets them for
        // later calls.
        pad_ = static_cast<int>(getU32(p, 0));
        sad_ = static_cast<int>(getU32(p, 4));
        if (failInjected(GpibCall::Ibdev))
            return;
        sim_.log().event("gpib", "ibdev pad=" + std::to_string(pad_) + " sad=" + std::to_string(sad_));
        return answer(CMPL, 0, 0);
    case Op::Write: {
        if (failInjected(GpibCall::Ibwrt) || deviceAbsent())
            return;
        // The bus handshake is over once the meter has taken the bytes; what the command then
        // does (even pulling the device) shows in the calls that follow.
        answer(CMPL, 0, static_cast<std::uint32_t>(p.size()));
        // Handing the bytes over can produce replies at once through deliver(). The EOI flag then
        // passes on any unterminated tail as a line.
        receive(p);
        if ((frame.flags & flagEoi) != 0)
            receiveEnd();
        return;
    }
    case Op::Read:
        if (failInjected(GpibCall::Ibrd) || deviceAbsent())
            return;
        reading_ = true;
        readMax_ = getU32(p, 0);
        readEnd_ = false;
        readData_.clear();
        // A negative timeout means the read waits with no limit. With 1000, the read answers after
        // one second with whatever it has collected.
        if (const auto ms = static_cast<std::int32_t>(getU32(p, 4)); ms >= 0)
            readTimer_ = sim_.loop().after(std::chrono::milliseconds(ms), [this] {
                readTimer_ = 0;
                completeRead(true);
            });
        // Output already queued can complete the read straight away.
        return tryCompleteRead();
    case Op::Clear:
        if (failInjected(GpibCall::Ibclr) || deviceAbsent())
            return;
        discardPending();
        // Replies already delivered but not yet read are dropped as well.
        output_.clear();
        sim_.log().event("gpib", "device clear");
        return answer(CMPL, 0, 0);
    case Op::Local: {
        if (failInjected(GpibCall::Ibloc) || deviceAbsent())
            return;
        std::vector<std::string> applied;
        // A fault rule may override the status, which otherwise is CMPL.
        const int sta = sim_.faults().iblocStatus(applied).value_or(CMPL);
        for (const auto &rule : applied)
            sim_.log().event("gpib", "fault " + rule);
        sim_.instrument().state().remote = false;
        sim_.log().event("gpib", "go to local");
        return answer(sta, 0, 0);
    }
    // Result frames only go out from the server. One arriving from a client, like any unknown op,
    // falls through to shut.
    case Op::Result:
        break;
    }
    shut("bad request");
}

void GpibConnection::deliver(std::string_view bytes, bool endOfMessage)
{
    output_.emplace_back(std::string(bytes), endOfMessage);
    tryCompleteRead();
}

void GpibConnection::tryCompleteRead()
{
    if (!reading_)
        return;
    // Worked case: readMax_ is 10 and the queue holds "abcdef" (no EOI) and "ghijkl\r\n" (EOI).
    // The read takes all six bytes, then four more, leaving "kl\r\n", and completes without END.
    // The next read takes "kl\r\n" with END.
    while (readData_.size() < readMax_ && !output_.empty() && !readEnd_) {
        auto &[bytes, eoi] = output_.front();
        const std::size_t take = std::min<std::size_t>(readMax_ - readData_.size(), bytes.size());
        readData_.append(bytes, 0, take);
        bytes.erase(0, take);
        if (bytes.empty()) {
            // readEnd_ is set only when a whole piece has been consumed, so END marks the true
            // last byte.
            readEnd_ = eoi;
            output_.pop_front();
        }
    }
    // With readMax_ 0 nothing is copied, and the read completes at once with a count of 0.
    if (readEnd_ || readData_.size() >= readMax_)
        completeRead(false);
}

void GpibConnection::completeRead(bool timedOut)
{
    // Both the timer and a delivery can try to finish the same read; the first one wins.
    if (!reading_)
        return;
    reading_ = false;
    if (readTimer_ != 0) {
        sim_.loop().cancel(readTimer_);
        readTimer_ = 0;
    }
    const auto count = static_cast<std::uint32_t>(readData_.size());
    // A timed-out read still returns the partial data and its count.
    if (timedOut)
        answer(ERR | TIMO, EABO, count, readData_);
    else
        answer(CMPL | (readEnd_ ? END : 0), 0, count, readData_);
    readData_.clear();
}

GpibServer::~GpibServer()
{
    connections_.clear();
    if (listenFd_ >= 0) {
        sim_.loop().unwatch(listenFd_);
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
}

bool GpibServer::listen(const std::string &path, std::string &error)
{
    listenFd_ = listenUnix(path, error);
    if (listenFd_ < 0)
        return false;
    path_ = path;
    sim_.loop().watch(listenFd_, POLLIN, [this](short) { onAccept(); });
    return true;
}

void GpibServer::onAccept()
{
    while (true) {
        const int fd = acceptClient(listenFd_);
        if (fd < 0)
            return;
        // Ids only grow, so a posted erase for a shut connection never reaches a newer one, even
        // if the descriptor number is reused.
        const int id = nextId_++;
        connections_.emplace(id, std::make_unique<GpibConnection>(sim_, *this, id, fd));
    }
}

void GpibServer::pullDevice()
{
    if (gone_)
        return;
    gone_ = true;
    sim_.log().event("gpib", "device pulled from the bus");
    // shut() only posts the erase, so the map is not changed while this loop walks it.
    for (auto &[id, connection] : connections_)
        connection->shut("closed by fault");
}

void GpibServer::replug()
{
    // Shut connections stay shut. Clients that connect after the replug find the device answering.
    if (gone_)
        sim_.log().event("gpib", "device back on the bus");
    gone_ = false;
}

void GpibServer::forget(int id)
{
    // shut() runs inside the connection's own handler, so erasing at once would destroy the object
    // that is still executing.
    sim_.loop().post([this, id] { connections_.erase(id); });
}

} // namespace zem::sim
