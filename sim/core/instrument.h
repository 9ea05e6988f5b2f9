#pragma once
// The meter as seen through its remote interface: one state shared by every link, a command
// table, and the replies. No I/O here; links hand in received lines and send out what comes back.

#include "error_queue.h"
#include "integrator.h"
#include "meter_settings.h"
#include "source_model.h"

#include <cstdint>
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
    MeterSettings meter;
    SourceModel source;
    Calibration calibration;
    Integrator integrator;
    std::uint64_t frame = 0; // measurements made so far; each has its own noise
    double clock = 0;        // simulated seconds, as last told by advanceClock
    double realClock = 0;    // real seconds, as last told by advanceRealClock
    double timeScale = 1;    // simulated seconds per real second, so that a long timed run ends in seconds

    // The measurement a query that reports readings sees: a new one each time, except that with
    // hold on the noise stands still.
    Measurement takeMeasurement();
};

// What goes back on the link. Text replies already carry their CR LF; binary replies (waveform
// blocks and the like) are sent byte for byte and never decorated with a header.
struct Reply {
    std::string bytes;
    bool binary = false;
};

class CommandContext {
public:
    CommandContext(InstrumentState &state, const std::vector<std::string> &args, int suffix = 0,
                   std::string_view link = {})
        : state(state), args(args), suffix(suffix), link(link)
    {
    }

    InstrumentState &state;
    const std::vector<std::string> &args;
    int suffix;            // number after a keyword written with '#' in the table ("ITEM3"); 1 if omitted
    std::string_view link; // tcp, serial, gpib; empty when no link is involved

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
// capitals are the short form ("SYSTem" answers to SYST and SYSTEM); a trailing '#' takes a
// number ("ITEM#" answers to ITEM3).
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

    // One received line without its terminator, from the named link (waveform blocks are text on
    // GPIB). Empty lines are not commands and change nothing.
    std::optional<Reply> execute(std::string_view line, std::string_view link = {});

    // Simulated time moves on to `seconds`: a running integrator accumulates the power and current
    // of the present measurement over the step.
    void advanceClock(double seconds);
    // Real time moves on to `seconds`; simulated time follows at `timeScale` from where it was.
    void advanceRealClock(double seconds);

    // A spelling-independent name for the command on a line (":SYSTEM:FIRMWARE:DATE?" for
    // "syst:firm:date?"), used to match faults against commands. Lines naming no known command
    // give their upper-cased header with a leading ':'.
    static std::string canonicalHeader(std::string_view line);

    // Run-time settings from the command line or the control socket (keys in sim/README.md); the
    // error text on refusal.
    std::optional<std::string> applySetting(std::string_view key, std::string_view value);
    // The meter's settings as "key=value" pairs joined by blanks, in the keys and values that
    // applySetting takes ("mode=AC cf=3 vrange=auto ... iranges=ALL").
    std::string describe() const;

private:
    InstrumentState state_;
};

} // namespace zem::sim
