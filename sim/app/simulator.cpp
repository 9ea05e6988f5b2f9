/*
 * Passes each received line through the fault set and the meter, and sends any reply back through
 * the endpoint the line came from. It also interprets control-socket lines. A command meets the
 * fault set twice: by its canonical header before it runs (ignore, close or go on), and again for
 * its reply (drop, close or send). The meter's simulated clock is brought up to the wall clock
 * before each command, state query and setting.
 */
#include "simulator.h"

#include "endpoint.h"
#include "scpi.h"
#include "wire_text.h"

namespace zem::sim {

void Simulator::logApplied(std::string_view link, const std::vector<std::string> &applied, std::string_view header)
{
    for (const std::string &rule : applied)
        log_.event(link, "fault " + rule + " on " + std::string(header));
}

void Simulator::catchUpClock()
{
    // Wall time since the Simulator was built, in seconds as a double; the instrument applies its
    // own time scale.
    instrument_.advanceRealClock(std::chrono::duration<double>(Clock::now() - started_).count());
}

void Simulator::handleLine(Endpoint &endpoint, const std::string &line)
{
    const std::string &link = endpoint.link();
    log_.received(link, line);
    // The application ends LAN commands with CR LF CR LF; the empty line between is no command.
    if (trim(line).empty())
        return;

    const std::string header = Instrument::canonicalHeader(line);
    const CommandDecision decision = faults_.onCommand(link, header);
    logApplied(link, decision.applied, header);
    if (decision.action == CommandAction::Ignore)
        return;
    if (decision.action == CommandAction::Close) {
        // A close decided before execution pulls the link at once, and the meter never sees the
        // command. A close decided on the reply is only scheduled through the endpoint.
        endpoint.pull();
        return;
    }

    catchUpClock();
    auto reply = instrument_.execute(line, link);
    // No reply means nothing to plan or send.
    if (!reply)
        return;
    const bool binary = reply->binary;
    DeliveryPlan plan = faults_.planReply(link, header, std::move(reply->bytes), binary);
    logApplied(link, plan.applied, header);
    switch (plan.action) {
    case DeliveryPlan::Action::Drop:
        return;
    case DeliveryPlan::Action::Close:
        endpoint.scheduleClose();
        return;
    case DeliveryPlan::Action::Send: {
        std::string text = printableReply(plan.sentBytes, binary);
        endpoint.schedule(std::move(plan), std::move(text));
        return;
    }
    }
}

bool Simulator::addFault(std::string_view rule, std::string &error)
{
    auto fault = parseFault(rule, error);
    if (!fault)
        return false;
    faults_.add(std::move(*fault));
    return true;
}

std::string Simulator::control(std::string_view line)
{
    line = trim(line);
    log_.event("sim", "control " + std::string(line));
    if (line.empty())
        return "error empty line";
    if (line == "ping")
        return "ok";
    if (line == "state") {
        catchUpClock();
        return "ok " + instrument_.describe();
    }
    if (line == "clear") {
        faults_.clear();
        return "ok";
    }
    if (line == "replug") {
        for (auto &replug : replugs_)
            replug();
        return "ok";
    }
    // The whole setting is trimmed, then the key is trimmed but the value is passed as written
    // after '='. For example, "set idn= A,B" gives key "idn" and value " A,B".
    if (line.substr(0, 4) == "set ") {
        const std::string_view setting = trim(line.substr(4));
        const auto eq = setting.find('=');
        if (eq == std::string_view::npos)
            return "error set needs KEY=VALUE";
        catchUpClock();
        if (auto why = instrument_.applySetting(trim(setting.substr(0, eq)), setting.substr(eq + 1)))
            return "error " + *why;
        return "ok";
    }
    // Any other line is taken as a fault rule, with or without the "fault " prefix, so "fault
    // drop#2@*IDN?" and "drop#2@*IDN?" add the same rule.
    if (line.substr(0, 6) == "fault ")
        line = trim(line.substr(6));
    std::string error;
    if (!addFault(line, error))
        return "error " + error;
    return "ok";
}

} // namespace zem::sim
