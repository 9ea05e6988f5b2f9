#pragma once
// The hub: one meter and one fault set shared by every link. Links hand received lines here;
// replies go back to the link the command came from.

#include "event_loop.h"
#include "faults.h"
#include "instrument.h"
#include "wire_log.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::sim {

class Endpoint;

class Simulator {
public:
    Simulator(EventLoop &loop, WireLog &log) : loop_(loop), log_(log) {}

    EventLoop &loop() { return loop_; }
    WireLog &log() { return log_; }
    Instrument &instrument() { return instrument_; }
    FaultSet &faults() { return faults_; }

    void handleLine(Endpoint &endpoint, const std::string &line);

    // One control line ("drop#2@*IDN?", "set idn=...", "clear", "replug", "ping"); the answer is
    // "ok" or "error <why>".
    std::string control(std::string_view line);

    // A fault rule from the command line or the control socket; false with `error` set.
    bool addFault(std::string_view rule, std::string &error);

    // Links that can be pulled (pty, GPIB device) register how to plug them in again.
    void onReplug(std::function<void()> replug) { replugs_.push_back(std::move(replug)); }

private:
    // Simulated time catches up with the wall clock, so that what happens next (a command, a new
    // source or time scale) starts from now.
    void catchUpClock();
    void logApplied(std::string_view link, const std::vector<std::string> &applied, std::string_view header);

    EventLoop &loop_;
    WireLog &log_;
    Clock::time_point started_ = Clock::now(); // simulated time runs with the wall clock, scaled
    Instrument instrument_;
    FaultSet faults_;
    std::vector<std::function<void()>> replugs_;
};

} // namespace zem::sim
