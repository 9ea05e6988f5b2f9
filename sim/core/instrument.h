#pragma once
// The meter as seen through its remote interface: one state shared by every link, a command
// table, and the replies. No I/O here; links hand in received lines and send out what comes back.

#include "error_queue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::sim {

inline constexpr std::string_view defaultIdentity = "VALMORA,ZEM-4410,A1234567,V1.06";
inline constexpr std::string_view defaultFirmwareDate = "20190801";

struct InstrumentState {
    std::string identity{defaultIdentity};
    std::string firmwareDate{defaultFirmwareDate};
    bool header = false;  // replies to queries carry the command header
    bool verbose = false; // that header in long form
    bool remote = false;
    ErrorQueue errors;
};

// What goes back on the link. Text replies already carry their CR LF; binary replies (waveform
// blocks and the like) are sent byte for byte and never decorated with a header.
struct Reply {
    std::string bytes;
    bool binary = false;
};

class CommandContext {
public:
    CommandContext(InstrumentState &state, const std::vector<std::string> &args) : state(state), args(args) {}

    InstrumentState &state;
    const std::vector<std::string> &args;

    void text(std::string value) { text_ = std::move(value); }
    void binary(std::string bytes) { binary_ = std::move(bytes); }
    void error(ScpiError e) { error_ = e; }

    const std::optional<std::string> &textReply() const { return text_; }
    const std::optional<std::string> &binaryReply() const { return binary_; }
    const std::optional<ScpiError> &failure() const { return error_; }

private:
    std::optional<std::string> text_;
    std::optional<std::string> binary_;
    std::optional<ScpiError> error_;
};

using CommandHandler = void (*)(CommandContext &);

// One entry per command form. The pattern is written the way the manual writes keywords:
// capitals are the short form ("SYSTem" answers to SYST and SYSTEM).
struct CommandEntry {
    std::string_view pattern; // ":SYSTem:FIRMware:DATE" or "*IDN"
    bool query;
    int minArgs;
    int maxArgs;
    CommandHandler handler;
};

const std::vector<CommandEntry> &commandTable();

class Instrument {
public:
    Instrument() = default;
    explicit Instrument(InstrumentState initial) : state_(std::move(initial)) {}

    InstrumentState &state() { return state_; }
    const InstrumentState &state() const { return state_; }

    // One received line without its terminator. Empty lines are not commands and change nothing.
    std::optional<Reply> execute(std::string_view line);

    // A spelling-independent name for the command on a line (":SYSTEM:FIRMWARE:DATE?" for
    // "syst:firm:date?"), used to match faults against commands. Lines naming no known command
    // give their upper-cased header with a leading ':'.
    static std::string canonicalHeader(std::string_view line);

    // Run-time settings from the command line or the control socket; the error text on refusal.
    std::optional<std::string> applySetting(std::string_view key, std::string_view value);

private:
    InstrumentState state_;
};

} // namespace zem::sim
