/*
 * Pure rules of the polling cycle that touch no window state. IsPollQuery and IsWaveQuery sort the
 * last command sent, NextPollPhase picks the next step after a complete reply, and AcceptReplyLine
 * and WaveformBlockState decide whether the bytes received so far form a finished reply.
 * ShortenErrorStatus trims an error-status answer before it is compared.
 */
#include "poll_rules.h"

namespace zem {

bool IsPollQuery(const std::string &c)
{
    return c == ":NUMERIC:VALUE?" || c == ":RECALL:THD:ALL?" || c == ":RECALL:PROCESSOR:AD:ALL?"
           || c == ":RECALL:PROCESSOR:AD:VOLTAGE?" || c == ":RECALL:PROCESSOR:AD:CURRENT?" || c == ":RECALL:AD:ALL?"
           || c == ":RECALL:AD:VOLTAGE?" || c == ":RECALL:AD:CURRENT?";
}

bool IsWaveQuery(const std::string &command)
{
    return command.rfind(":RECALL:PROCESSOR:AD:", 0) == 0;
}

// For example, from phase 0 with harmonics on and its graph shown, the next phase is 1. From phase
// 1 it is 2 with the waveform graph, otherwise 0. Phase 2 always returns to 0.
int NextPollPhase(int phase, bool harmonicsOff, bool harmonicsGraph, bool voltCurrentGraph)
{
    if (phase == 0) {
        if (!harmonicsOff && harmonicsGraph)
            return 1;
        return voltCurrentGraph ? 2 : 0;
    }
    if (phase == 1)
        return voltCurrentGraph ? 2 : 0;
    return 0;
}

// Only the first LF is examined. Example with slotCount 3: "1,2,3\r\n" has 2 commas plus the LF,
// making 3, so line becomes "1,2,3". A reply with no LF yet is refused.
bool AcceptReplyLine(const std::string &reply, bool numeric, int slotCount, std::string &line)
{
    line.clear();
    const int expected = numeric ? slotCount : 25;
    int count = 0;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const char c = reply[i];
        if (c == ',') {
            ++count;
            continue;
        }
        if (c != '\n')
            continue;
        if (numeric)
            ++count; // the line end separates the last value like a comma
        if (i > 0 && reply[i - 1] == '\r' && count == expected) {
            line = reply.substr(0, i - 1);
            return true;
        }
        return false;
    }
    return false;
}

namespace {
bool CrLfAt(const char *rx, int at)
{
    return rx[at] == '\r' && rx[at + 1] == '\n';
}
} // namespace

// Each link and query has a fixed block length with CR LF just before the end. Over RS-232 only
// the ALL query completes a block. The other links complete a voltage block and then a current
// block.
WaveBlock WaveformBlockState(WaveLink link, const std::string &lastCommand, const char *rx, int rxLength)
{
    const bool voltage = lastCommand == ":RECALL:PROCESSOR:AD:VOLTAGE?";
    const bool current = lastCommand == ":RECALL:PROCESSOR:AD:CURRENT?";
    const bool all = lastCommand == ":RECALL:PROCESSOR:AD:ALL?";
    switch (link) {
    case WaveLink::Rs232:
        if (all && rxLength >= 1938 && CrLfAt(rx, 1936))
            return WaveBlock::AllDone;
        break;
    case WaveLink::UsbOrLan:
        if (voltage && rxLength == 970 && CrLfAt(rx, 968))
            return WaveBlock::VoltageDone;
        if (current && rxLength >= 1938 && CrLfAt(rx, 1936))
            return WaveBlock::AllDone;
        break;
    case WaveLink::Gpib:
        if (voltage && rxLength == 1932 && CrLfAt(rx, 1930))
            return WaveBlock::VoltageDone;
        if (current && rxLength >= 3862 && CrLfAt(rx, 3860))
            return WaveBlock::AllDone;
        break;
    }
    return WaveBlock::Incomplete;
}

std::string ShortenErrorStatus(const std::string &answer)
{
    // For example, a 12-character answer gives its first 8 characters and a 9-character answer is
    // kept whole.
    return answer.size() >= 10 ? answer.substr(0, 8) : answer;
}

} // namespace zem
