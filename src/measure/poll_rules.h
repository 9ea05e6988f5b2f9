#pragma once
// Rules of the polling cycle that need no window: which commands are polling queries, where the
// cycle goes after each phase, when a reply line or a waveform block is complete, and how the meter's
// error status is read.

#include <string>

namespace zem {

// True for the five queries the cycle sends and the three older waveform queries.
bool IsPollQuery(const std::string &lastCommand);

// True for the waveform queries of the cycle: their replies are blocks, not lines.
bool IsWaveQuery(const std::string &command);

// Next poll phase after a complete reply: 0 numeric readings, 1 harmonics, 2 waveform.
int NextPollPhase(int phase, bool harmonicsOff, bool harmonicsGraph, bool voltCurrentGraph);

// The accepted numeric or harmonics line: the text before the first LF when a CR precedes it and the
// line carries the expected number of separators (SlotCount for numeric readings, the LF counting as
// one; 25 commas for harmonics). Empty when the reply must be asked again.
bool AcceptReplyLine(const std::string &reply, bool numeric, int slotCount, std::string &line);

enum class WaveLink { Rs232, UsbOrLan, Gpib };
enum class WaveBlock { Incomplete, VoltageDone, AllDone };
// Whether the waveform bytes collected so far (rxLength of them in rx) complete a block of the query
// lastCommand. The voltage block's own CR LF is dropped before the current block follows it.
WaveBlock WaveformBlockState(WaveLink link, const std::string &lastCommand, const char *rx, int rxLength);

// The error-status answer as compared: answers of ten or more characters keep their first eight
// (the text without its CR LF); shorter ones are compared whole.
std::string ShortenErrorStatus(const std::string &answer);

} // namespace zem
