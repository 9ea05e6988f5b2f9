#pragma once
// Whether the supply feeding the unit under test stays what a standby measurement asks of it: the
// voltage and frequency close to the test voltage and frequency the report header names, a voltage
// of little distortion and a crest factor near a sine's. Each mark follows the readings until one
// breaks its bound, and then keeps showing the break until the results are cleared, so that a dip
// between two glances at the page is not lost.

#include <optional>
#include <string>
#include <string_view>

namespace zem {

enum class SupplyCheck { Voltage, Frequency, VoltageThd, VoltageCrest };

// The bound a mark holds the readings to.
struct SupplyBound {
    bool judged = false; // false: the mark stays grey, for the reason in why
    double low = 0.0;    // minus infinity for the distortion, which has no lower bound
    double high = 0.0;
    std::string why;
};

// A header value as a number of the unit: "230V", "230 V", " 230 " or "230" give 230 for "V". Any
// other text ("50/60Hz", "230 V AC", empty) is no number.
std::optional<double> HeaderQuantity(std::string_view text, std::string_view unit);

// The bound of a check. The voltage and frequency ones are worked out from the header's text
// (within 1 % of it); the distortion (at most 2 %) and crest factor (1.34 to 1.49) ones are fixed and
// ignore it.
SupplyBound BoundOf(SupplyCheck check, std::string_view headerText);

// A reading in the bound; a reading on a bound is inside.
bool Conforms(const SupplyBound &bound, double reading);

// A reading of the numeric list ("+230.00E+00", "+2.2000E-01") in units without prefix; NAN,
// an empty field and anything else that is no reading give nothing.
std::optional<double> FieldValue(std::string_view field);

enum class MarkState { Waiting, Ok, Broken, NotJudged };

struct SupplyMark {
    MarkState state = MarkState::Waiting;
    std::string why; // for NotJudged, and the reading that broke the bound
};

// The mark at Start or Clear: waiting for a reading, or grey for good when the bound cannot be judged.
SupplyMark StartMark(const SupplyBound &bound);

// Takes one reading (none: a reading without a number, which changes nothing). A broken mark stays
// broken.
void TakeSupplyReading(SupplyMark &mark, const SupplyBound &bound, std::optional<double> reading,
                       std::string_view readingText);

// The word a mark shows after its caption and a screen reader reads as its value.
std::string_view MarkWord(MarkState state);

} // namespace zem
