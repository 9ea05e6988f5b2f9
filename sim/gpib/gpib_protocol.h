#pragma once
// What the test GPIB library and zem-sim say to each other over a Unix stream socket: one
// connection per device descriptor, one request frame answered by exactly one result frame. A
// frame keeps its bytes together, so the end of a device message (EOI) is carried exactly and
// a reply that reaches the device in pieces is read piece by piece.
//
// Frame: 8-byte head {u32 payload length, u8 op, u8 flags, u16 zero}, then the payload. Numbers
// are in host byte order: both ends always run on the same machine.
//   Open   lib->sim  {i32 pad, i32 sad}
//   Write  lib->sim  the bytes; flags bit 0 = send EOI with the last byte
//   Read   lib->sim  {u32 max count, i32 time-out ms (-1 = wait for ever)}
//   Clear  lib->sim  (device clear)
//   Local  lib->sim  (go to local)
//   Result sim->lib  {u32 ibsta, u32 iberr, u32 ibcnt} then, for Read, the bytes read

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zem::gpib {

// Status word bits and error codes as NI-488.2 and linux-gpib define them.
inline constexpr int ERR = 0x8000;
inline constexpr int TIMO = 0x4000;
inline constexpr int END = 0x2000;
inline constexpr int SRQI = 0x1000;
inline constexpr int RQS = 0x0800;
inline constexpr int CMPL = 0x0100;

inline constexpr int EDVR = 0, ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, ESAC = 5, EABO = 6, ENEB = 7,
                     EDMA = 8, EOIP = 10, ECAP = 11, EFSO = 12, EBUS = 14, ESTB = 15, ESRQ = 16,
                     ETAB = 20, ELCK = 21, EARM = 22, EHDL = 23, EWIP = 26, ERST = 27, EPWR = 28;

struct ErrorName {
    std::string_view name;
    int code;
};
inline constexpr ErrorName errorNames[] = {
    {"EDVR", EDVR}, {"ECIC", ECIC}, {"ENOL", ENOL}, {"EADR", EADR}, {"EARG", EARG}, {"ESAC", ESAC},
    {"EABO", EABO}, {"ENEB", ENEB}, {"EDMA", EDMA}, {"EOIP", EOIP}, {"ECAP", ECAP}, {"EFSO", EFSO},
    {"EBUS", EBUS}, {"ESTB", ESTB}, {"ESRQ", ESRQ}, {"ETAB", ETAB}, {"ELCK", ELCK}, {"EARM", EARM},
    {"EHDL", EHDL}, {"EWIP", EWIP}, {"ERST", ERST}, {"EPWR", EPWR},
};

// Device time-out codes T10us..T1000s in milliseconds; code 0 (TNONE) waits for ever (-1).
// Codes 1-4 are below a millisecond and round up to one.
inline constexpr int timeoutMs[18] = {-1,   1,    1,     1,     1,      1,      3,      10,      30,
                                      100,  300,  1000,  3000,  10000,  30000,  100000, 300000,  1000000};

enum class Op : std::uint8_t { Open = 1, Write = 2, Read = 3, Clear = 4, Local = 5, Result = 0x80 };

inline constexpr std::size_t headSize = 8;
inline constexpr std::uint32_t maxPayload = 16u << 20;
inline constexpr std::uint8_t flagEoi = 1;

struct Frame {
    Op op{};
    std::uint8_t flags = 0;
    std::string payload;
};

inline std::string encode(Op op, std::uint8_t flags, std::string_view payload)
{
    std::string out(headSize, '\0');
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(out.data(), &length, 4);
    out[4] = static_cast<char>(op);
    out[5] = static_cast<char>(flags);
    out.append(payload);
    return out;
}

inline void putU32(std::string &out, std::uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

inline std::uint32_t getU32(std::string_view in, std::size_t at)
{
    std::uint32_t v = 0;
    if (in.size() >= at + 4)
        std::memcpy(&v, in.data() + at, 4);
    return v;
}

inline std::string resultPayload(int sta, int err, std::uint32_t cnt, std::string_view data = {})
{
    std::string p;
    putU32(p, static_cast<std::uint32_t>(sta));
    putU32(p, static_cast<std::uint32_t>(err));
    putU32(p, cnt);
    p.append(data);
    return p;
}

// Collects bytes from a stream socket and hands out whole frames.
class FrameReader {
public:
    void append(const char *data, std::size_t n) { buffer_.append(data, n); }

    // nullopt while no whole frame is buffered; sets `bad` on a length no peer would send.
    std::optional<Frame> next(bool &bad)
    {
        bad = false;
        if (buffer_.size() < headSize)
            return std::nullopt;
        const std::uint32_t length = getU32(buffer_, 0);
        if (length > maxPayload) {
            bad = true;
            return std::nullopt;
        }
        if (buffer_.size() < headSize + length)
            return std::nullopt;
        Frame f;
        f.op = static_cast<Op>(static_cast<std::uint8_t>(buffer_[4]));
        f.flags = static_cast<std::uint8_t>(buffer_[5]);
        f.payload = buffer_.substr(headSize, length);
        buffer_.erase(0, headSize + length);
        return f;
    }

private:
    std::string buffer_;
};

} // namespace zem::gpib
