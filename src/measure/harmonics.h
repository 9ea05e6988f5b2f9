#pragma once
// The harmonics reply of ":RECALL:THD:ALL?" and what the Harmonics table and bar charts make of it:
// the meter reports each order of voltage and current relative to the others; the table shows them as
// amplitudes in the units of the present Vrms and Irms readings, with each order's share of the total.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zem {

inline constexpr int kHarmonicOrders = 13;

// The fields of one harmonics line, orders 1 to 13, markers removed.
struct HarmonicsFields {
    std::array<std::string, kHarmonicOrders> volt;
    std::array<std::string, kHarmonicOrders> current;
};

// "V_S" V1 "," ... "," V13 "V_E" "," "A_S" A1 "," ... "," A13 "A_E", CR LF already removed. Nothing
// when the line has other than 25 commas or a half does not carry its own start and end markers.
std::optional<HarmonicsFields> ParseHarmonicsReply(std::string_view line);

// How ScaleValueText prefixes a value: voltages (and anything else) from none up to "T", currents,
// held in milliampere, from "m" up; NoTrans writes the number alone.
enum class ScaleKind { Volt, Current, NoTrans };

// The number with 6 significant digits and 4, 3, 2 or 1 decimals as it stays below 10, 100, 1000 or
// not; for Volt and Current brought below 1000 by powers of 1000 and followed by a blank and the
// prefix of that power (the blank is written also when the prefix is empty).
std::string ScaleValueText(ScaleKind kind, double value);

struct HarmonicsRow {
    std::string voltage;   // amplitude, and the Vrms prefix when the reading has one
    std::string voltShare; // percent of the total voltage
    std::string current;   // amplitude, and the Irms prefix unless the reading is in amperes
    std::string currentShare;
};

struct HarmonicsTable {
    std::string totalVoltage; // total row, voltage column
    std::string totalCurrent; // total row, current column
    std::array<HarmonicsRow, kHarmonicOrders> orders;
    // Bar heights of orders 1 to 13, in the unit of the Vrms and Irms readings, which the bar axes
    // name ("V", "kV", "mA", "uA").
    std::array<double, kHarmonicOrders> voltBars{};
    std::array<double, kHarmonicOrders> currentBars{};
    std::string voltUnit = "V";
    std::string currentUnit = "A";
};

// The table for the fields of an accepted reply and the display texts of the latest Vrms and Irms
// readings ("230.00 V", "+400.00 mA", "1.2345 kV", "300.00 uA"), with any prefix from p to T. A field that is not a
// plain number, and "ERROR", counts as 0; a reading that is no number gives amplitudes of 0.
HarmonicsTable ComputeHarmonics(const HarmonicsFields &fields, std::string_view vrmsText, std::string_view irmsText);

} // namespace zem
