#pragma once
// The meter's configuration as its front panel and remote commands leave it, and its calibration
// constants. Everything the set-up record reports lives here.

#include "meter_functions.h"

#include <array>

namespace zem::sim {

enum class MeasureMode { Dc, Ac, AcDc };
enum class SyncSource { Volt, Current, Off };
// IEC relates the distortion to the fundamental, CSA to the total RMS value.
enum class ThdStandard { Iec, Csa, Off };
enum class IntegMode { Manual, Standard };
enum class IntegFunction { Watt, Ampere };

inline constexpr int voltRangeCount = 6;
inline constexpr int currentRangeCount = 12;
inline constexpr int numericItemCount = 35;
inline constexpr int screenItemCount = 8;
inline constexpr int displayPageCount = 7;
// Ranges that range skipping never leaves out: the highest voltage range, the highest milliampere
// range and the highest current range.
inline constexpr std::array<int, 1> unskippableVoltRanges{voltRangeCount - 1};
inline constexpr std::array<int, 2> unskippableCurrentRanges{5, currentRangeCount - 1};

struct MeterSettings {
    MeasureMode mode = MeasureMode::Ac;
    int crestFactor = 3; // 3 or 6
    bool voltAuto = true;
    bool currentAuto = true;
    int voltRange = voltRangeCount - 1;         // index used while auto is off
    int currentRange = currentRangeCount - 1;   // index used while auto is off
    SyncSource sync = SyncSource::Volt;
    bool filter = false;
    bool autoZero = false;
    int averaging = 1; // index of 1, 2, 4, 8, 16, 32, 64
    ThdStandard thd = ThdStandard::Iec;
    bool ptOn = false;
    bool ctOn = false;
    int ptRatio = 1000; // thousandths
    int ctRatio = 1000;
    bool maxHold = false;
    bool hold = false; // readings frozen
    int displayPage = 0;
    bool lcd = true; // the meter's own screen lit
    // Function codes; the power-on screen shows the application's start-up list.
    std::array<int, screenItemCount> screenItems{0, 3, 6, 9, 15, 11, 10, 16};
    int numericCount = 8;
    std::array<int, numericItemCount> numericItems = defaultNumericItems();
    bool rangeSkip = false;
    // A meter whose range skipping takes only "ALL": a list of ranges is refused and the enabled
    // ranges stay as they were.
    bool refuseRangeLists = false;
    std::array<bool, voltRangeCount> voltRangeOn{true, true, true, true, true, true};
    std::array<bool, currentRangeCount> currentRangeOn{true, true, true, true, true, true,
                                                       true, true, true, true, true, true};
    IntegMode integMode = IntegMode::Manual;
    IntegFunction integFunction = IntegFunction::Watt;
    int integTimerSeconds = 0;

    // Item k reports function k - 1; items beyond the function table report U.
    static constexpr std::array<int, numericItemCount> defaultNumericItems()
    {
        std::array<int, numericItemCount> items{};
        for (int k = 0; k < numericItemCount; ++k)
            items[static_cast<std::size_t>(k)] = k < functionCount ? k : func::volt;
        return items;
    }
};

// Per range: the gain for A/D counts above the zero count, the gain at or below it, and the count
// of a zero input. Each meter has its own; these are ours, close to ideal but not equal to it so
// that a decoder that ignores them is caught.
struct RangeCalibration {
    double gainPos;
    double gainNeg;
    int zero;
};

struct Calibration {
    std::array<RangeCalibration, voltRangeCount> volt{};
    std::array<RangeCalibration, currentRangeCount> current{};
    Calibration();
};

} // namespace zem::sim
