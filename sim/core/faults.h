#pragma once
// Faults a test can put on the simulated meter: replies cut up, late, lost or corrupted, a link
// that goes away, a meter that stops answering, GPIB calls that fail. The grammar is in
// sim/README.md; this is only the model, the links carry out what it decides.

#include "reply_edits.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::sim {

enum class FaultKind {
    Split, Delay, Drop, Garble, Close, Silence, CloseOn, SilenceOn, Ibloc, GpibFail, Fields, Length, Status,
    Answer
};
enum class GpibCall { Ibdev, Ibclr, Ibwrt, Ibrd, Ibloc };

std::optional<GpibCall> gpibCallFromName(std::string_view name);

struct Fault {
    FaultKind kind{};
    std::string rule;   // as written, for the wire log
    std::string header; // canonical command header; empty matches every command
    std::string link;   // tcp, serial or gpib; empty matches every link
    int remaining = -1; // how many more times it acts; -1 until cleared
    int value = 0;      // pieces, milliseconds, ibloc status, GPIB error code, fields or characters
    std::string text;   // the reply a "status" or "answer" fault gives instead
    int gapMs = 30;     // between split pieces
    GpibCall call{};
};

// nullopt with `error` set when the fault text is not understood.
std::optional<Fault> parseFault(std::string_view rule, std::string &error);

struct Piece {
    std::string bytes;
    std::chrono::milliseconds waitBefore{0};
};

struct DeliveryPlan {
    enum class Action { Send, Drop, Close };
    Action action = Action::Send;
    std::vector<Piece> pieces;               // for Send; the first piece's wait is the delay
    std::string sentBytes;                   // the reply as it goes out (after garbling)
    std::vector<std::string> applied;        // rules of the faults that acted
};

enum class CommandAction { Execute, Ignore, Close };

struct CommandDecision {
    CommandAction action = CommandAction::Execute;
    std::vector<std::string> applied;
};

class FaultSet {
public:
    void add(Fault fault) { faults_.push_back(std::move(fault)); }
    void clear() { faults_.clear(); }
    const std::vector<Fault> &faults() const { return faults_; }

    // Before a received command is executed: a silent meter ignores it, a trigger may close the
    // link or make the meter silent from now on.
    CommandDecision onCommand(std::string_view link, std::string_view header);

    // How one reply leaves the meter.
    DeliveryPlan planReply(std::string_view link, std::string_view header, std::string bytes, bool binary);

    // The error code a GPIB call is to fail with, if any.
    std::optional<int> gpibFailure(GpibCall call, std::vector<std::string> &applied);
    // The status ibloc is to return instead of CMPL, if any.
    std::optional<int> iblocStatus(std::vector<std::string> &applied);

private:
    bool consume(std::size_t index, std::vector<std::string> &applied);
    void dropSpent();

    std::vector<Fault> faults_;
};

} // namespace zem::sim
