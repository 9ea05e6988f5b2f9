// A GPIB driver library for tests: the NI-488.2 / linux-gpib calls the application uses, with the
// bus and the meter played by zem-sim over the Unix socket named by ZEM_SIM_GPIB. Each device
// descriptor has its own connection, so a thread reading one descriptor never blocks another.

#include "gpib_protocol.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#define ZEM_GPIB_EXPORT extern "C" __attribute__((visibility("default")))

using namespace zem::gpib;

namespace {

thread_local int t_ibsta = 0;
thread_local int t_iberr = 0;
thread_local int t_ibcnt = 0;

constexpr int firstUd = 32; // apart from board indexes, so a board number is never taken for a device
constexpr int maxUds = 64;
constexpr int IbcTMO = 3;
constexpr int IbcEOT = 4;
// Beyond the device time-out, how long to wait for zem-sim before taking it for gone.
constexpr int replyGraceMs = 5000;

struct Descriptor {
    std::mutex mutex;  // one call at a time per descriptor
    bool used = false; // guarded by table lock
    int fd = -1;       // -1 once the simulator has gone: every call fails with ENOL
    int timeoutCode = 0;
    bool sendEoi = true;
};

std::mutex tableLock;
std::array<Descriptor, maxUds> descriptors;

int setStatus(int sta, int err, long cnt)
{
    t_ibsta = sta;
    t_iberr = err;
    t_ibcnt = static_cast<int>(cnt);
    return sta;
}

int fail(int err) { return setStatus(ERR, err, 0); }

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

bool sendAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits for the Result frame; waitMs < 0 waits for ever.
bool receiveResult(int fd, int waitMs, Frame &result)
{
    FrameReader reader;
    const long long deadline = waitMs < 0 ? -1 : nowMs() + waitMs;
    while (true) {
        bool bad = false;
        if (auto frame = reader.next(bad)) {
            result = std::move(*frame);
            return result.op == Op::Result && result.payload.size() >= 12;
        }
        if (bad)
            return false;
        int timeout = -1;
        if (deadline >= 0) {
            const long long left = deadline - nowMs();
            if (left <= 0)
                return false;
            timeout = static_cast<int>(left);
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeout);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        reader.append(buffer, static_cast<std::size_t>(n));
    }
}

void disconnect(Descriptor &d)
{
    if (d.fd >= 0)
        ::close(d.fd);
    d.fd = -1;
}

// One request and its Result; on a lost simulator the descriptor is dead and the call fails with
// ENOL, as it does for a device that has left the bus. Returns the status word.
int transact(Descriptor &d, Op op, std::uint8_t flags, const std::string &payload, int waitMs, std::string *data)
{
    if (d.fd < 0)
        return fail(ENOL);
    Frame result;
    if (!sendAll(d.fd, encode(op, flags, payload)) || !receiveResult(d.fd, waitMs, result)) {
        disconnect(d);
        return fail(ENOL);
    }
    const auto sta = static_cast<int>(getU32(result.payload, 0));
    const auto err = static_cast<int>(getU32(result.payload, 4));
    const auto cnt = getU32(result.payload, 8);
    if (data != nullptr)
        data->assign(result.payload, 12, std::string::npos);
    return setStatus(sta, err, cnt);
}

int connectSimulator()
{
    const char *path = std::getenv("ZEM_SIM_GPIB");
    if (path == nullptr || *path == '\0')
        return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr.sun_path)
        return -1;
    std::strcpy(addr.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Locks a descriptor for one call; nullptr (and EDVR) for a ud that was never handed out.
Descriptor *acquire(int ud, std::unique_lock<std::mutex> &lock)
{
    if (ud < firstUd || ud >= firstUd + maxUds) {
        fail(EDVR);
        return nullptr;
    }
    Descriptor &d = descriptors[static_cast<std::size_t>(ud - firstUd)];
    {
        std::lock_guard<std::mutex> table(tableLock);
        if (!d.used) {
            fail(EDVR);
            return nullptr;
        }
    }
    lock = std::unique_lock<std::mutex>(d.mutex);
    return &d;
}

} // namespace

ZEM_GPIB_EXPORT int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eosmode)
{
    (void)eosmode;
    if (board_index != 0) {
        fail(ENEB);
        return -1;
    }
    if (pad < 0 || pad > 30 || (sad != 0 && (sad < 0x60 || sad > 0x7e)) || timo < 0 || timo > 17) {
        fail(EARG);
        return -1;
    }
    const int fd = connectSimulator();
    if (fd < 0) {
        fail(EDVR);
        return -1;
    }
    int slot = -1;
    {
        std::lock_guard<std::mutex> table(tableLock);
        for (int i = 0; i < maxUds; ++i) {
            if (!descriptors[static_cast<std::size_t>(i)].used) {
                descriptors[static_cast<std::size_t>(i)].used = true;
                slot = i;
                break;
            }
        }
    }
    if (slot < 0) {
        ::close(fd);
        fail(EDVR);
        return -1;
    }
    Descriptor &d = descriptors[static_cast<std::size_t>(slot)];
    std::lock_guard<std::mutex> lock(d.mutex);
    d.fd = fd;
    d.timeoutCode = timo;
    d.sendEoi = send_eoi != 0;
    std::string payload;
    putU32(payload, static_cast<std::uint32_t>(pad));
    putU32(payload, static_cast<std::uint32_t>(sad));
    const int sta = transact(d, Op::Open, 0, payload, replyGraceMs, nullptr);
    if ((sta & ERR) != 0) {
        const int err = t_iberr;
        disconnect(d);
        std::lock_guard<std::mutex> table(tableLock);
        d.used = false;
        fail(err);
        return -1;
    }
    setStatus(CMPL, 0, 0);
    return firstUd + slot;
}

ZEM_GPIB_EXPORT int ibclr(int ud)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    return d == nullptr ? t_ibsta : transact(*d, Op::Clear, 0, {}, replyGraceMs, nullptr);
}

ZEM_GPIB_EXPORT int ibloc(int ud)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    return d == nullptr ? t_ibsta : transact(*d, Op::Local, 0, {}, replyGraceMs, nullptr);
}

ZEM_GPIB_EXPORT int ibconfig(int ud, int option, int setting)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    if (d == nullptr)
        return t_ibsta;
    if (option == IbcTMO) {
        if (setting < 0 || setting > 17)
            return fail(EARG);
        d->timeoutCode = setting;
        return setStatus(CMPL, 0, 0);
    }
    if (option == IbcEOT) {
        d->sendEoi = setting != 0;
        return setStatus(CMPL, 0, 0);
    }
    // Options this test driver does not model are refused rather than silently ignored.
    return fail(EARG);
}

ZEM_GPIB_EXPORT int ibwrt(int ud, const void *buf, long count)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    if (d == nullptr)
        return t_ibsta;
    if (count < 0 || (buf == nullptr && count > 0) || count > static_cast<long>(maxPayload))
        return fail(EARG);
    const std::string bytes(static_cast<const char *>(buf), static_cast<std::size_t>(count));
    return transact(*d, Op::Write, d->sendEoi ? flagEoi : 0, bytes, replyGraceMs, nullptr);
}

ZEM_GPIB_EXPORT int ibrd(int ud, void *buf, long count)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    if (d == nullptr)
        return t_ibsta;
    if (count < 0 || (buf == nullptr && count > 0))
        return fail(EARG);
    const int timeout = timeoutMs[d->timeoutCode];
    std::string payload;
    putU32(payload, static_cast<std::uint32_t>(std::min<long>(count, maxPayload)));
    putU32(payload, static_cast<std::uint32_t>(timeout));
    std::string data;
    // zem-sim keeps the device time-out; the grace only covers a simulator that stopped answering.
    const int sta = transact(*d, Op::Read, 0, payload, timeout < 0 ? -1 : timeout + replyGraceMs, &data);
    const std::size_t n = std::min<std::size_t>(data.size(), static_cast<std::size_t>(count));
    if (n > 0)
        std::memcpy(buf, data.data(), n);
    return sta;
}

ZEM_GPIB_EXPORT int ibonl(int ud, int onl)
{
    std::unique_lock<std::mutex> lock;
    Descriptor *d = acquire(ud, lock);
    if (d == nullptr)
        return t_ibsta;
    if (onl != 0)
        return setStatus(CMPL, 0, 0);
    disconnect(*d);
    d->timeoutCode = 0;
    d->sendEoi = true;
    lock.unlock();
    {
        std::lock_guard<std::mutex> table(tableLock);
        d->used = false;
    }
    return setStatus(CMPL, 0, 0);
}

ZEM_GPIB_EXPORT int ThreadIbsta(void) { return t_ibsta; }
ZEM_GPIB_EXPORT int ThreadIberr(void) { return t_iberr; }
ZEM_GPIB_EXPORT int ThreadIbcnt(void) { return t_ibcnt; }
