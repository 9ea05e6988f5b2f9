// What the command transcript costs each line sent or read: closed (nothing recorded, the normal
// case) it must cost next to nothing; open, a short command and a whole reading reply are recorded
// with their time stamps, and a waveform block is shown cut.

#include "link/transcript.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kCommand = ":NUMERIC:VALUE?\r\n";
const std::string kReading =
    "+230.12E+00,+0.4001E+00,+79.180E+00,+92.070E+00,+50.013E+00,+0.8600E+00,+46.990E+00,+50.013E+00,0000\r\n";

void Closed(benchmark::State &state)
{
    zem::Transcript transcript;
    for (auto _ : state)
        transcript.record(3, zem::Transcript::Direction::Received, kReading);
    benchmark::DoNotOptimize(transcript.linesAfter(0));
}
BENCHMARK(Closed);

void OpenReading(benchmark::State &state)
{
    zem::Transcript transcript;
    transcript.setRecording(true);
    for (auto _ : state) {
        transcript.record(3, zem::Transcript::Direction::Sent, kCommand);
        transcript.record(3, zem::Transcript::Direction::Received, kReading);
    }
}
BENCHMARK(OpenReading);

void OpenWaveform(benchmark::State &state)
{
    zem::Transcript transcript;
    transcript.setRecording(true);
    const std::string wave(2002, '\x7f');
    for (auto _ : state)
        transcript.record(3, zem::Transcript::Direction::Received, wave);
}
BENCHMARK(OpenWaveform);

} // namespace

BENCHMARK_MAIN();
