#pragma once
// What the harmonics table and the waveform charts last showed, kept for the measurement log files,
// and the scales and units the next reply is shown with.

#include "measure/harmonics.h"
#include "measure/waveform.h"

#include <array>
#include <string>

struct GraphState {
    // Fields of the last accepted harmonics reply, orders 1 to 13.
    std::array<std::string, zem::kHarmonicOrders> HarmVoltText;
    std::array<std::string, zem::kHarmonicOrders> HarmCurrText;
    // The last plotted samples (481 used).
    std::array<double, zem::kWaveArraySize> WaveVolt{};
    std::array<double, zem::kWaveArraySize> WaveCurr{};
    // Value of one A/D count at the present voltage and current range.
    double WaveVoltScale = 0.0;
    double WaveCurrScale = 0.0;
    // "V", "kV" or "MV"; "mA", "A" or "kA": the unit of the charts' vertical axes.
    std::string ChartVoltUnit = "V";
    std::string ChartCurrUnit = "A";

    // What a new connection starts from: no harmonics texts, no samples.
    void clearValues()
    {
        HarmVoltText = {};
        HarmCurrText = {};
        WaveVolt.fill(0.0);
        WaveCurr.fill(0.0);
    }
};
