#pragma once
// The meter's long replies, built from its state: the set-up record, the calibration record, the
// numeric readings, the header list, the harmonics and the waveform blocks.

#include "integrator.h"
#include "meter_settings.h"
#include "source_model.h"

#include <string>

namespace zem::sim {

inline constexpr int setupFieldCount = 199; // three digits each
inline constexpr int waveSamples = 481;     // one period, both ends included
inline constexpr int waveBlockBytes = 3 + 2 * waveSamples + 3;
inline constexpr int waveBlockHexChars = 3 + 4 * waveSamples + 3;

std::string setupRecord(const MeterSettings &meter);
std::string calibrationRecord(const Calibration &cal);

// One field of a :NUMERIC:VALUE? reply for the function; "NAN" where there is no valid reading.
std::string numericField(int function, const Measurement &m, const MeterSettings &meter, const Integrator &integ);
// Fields of items 1 to the item count, joined by ",".
std::string numericValues(const Measurement &m, const MeterSettings &meter, const Integrator &integ);
std::string numericHeaders(const MeterSettings &meter);

// "V_S" orders 1..13 "V_E," "A_S" orders 1..13 "A_E": 26 values, 25 commas.
std::string harmonicsReply(const Measurement &m);

enum class WaveKind { Volt, Current };
// One period of A/D samples at the present range, as the application's calibration decodes them:
// a start marker, 481 samples (16-bit words, high byte first, or four hexadecimal digits each for
// GPIB) and an end marker. Without CR LF.
std::string waveformBlock(const Measurement &m, const Calibration &cal, WaveKind kind, bool hex);

} // namespace zem::sim
