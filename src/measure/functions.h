#pragma once
// The meter's measurement functions: what the list shows, what the meter is asked for in its numeric
// item list, the name it answers in the header reply and the unit a reading carries. Every per-function
// array of the program is indexed by these codes.

#include <array>
#include <optional>
#include <string_view>

namespace zem {

struct MeasFunction {
    std::string_view DcName;         // list name when the measure mode is DC
    std::string_view AcName;         // list name when the measure mode is AC or AC+DC
    std::string_view InstrumentCode; // argument of :NUMERIC:ITEM and :DISPLAY:ITEM
    std::string_view Header;         // field of the :NUMERIC:HEADER? reply
    std::string_view Unit;           // unit after the SI prefix; empty for ratios, time and warning
};

// Codes 0 to 28; the warning code 28 is reported by the meter but cannot be chosen in the list.
inline constexpr int MeasFunctionCount = 29;
// Codes the user can put into the list: 0 to 27.
inline constexpr int ListableFunctionCount = 28;
// The per-function tracking arrays hold this many entries; codes 29 and above are never reported.
inline constexpr int FuncArraySize = 35;

// Codes that the program's logic refers to by role.
inline constexpr int VoltFunc = 0;          // Vrms or Vdc
inline constexpr int CurrentFunc = 3;       // Irms or Idc
inline constexpr int PowerFunc = 6;         // P
inline constexpr int PowerFactorFunc = 11;  // PF
inline constexpr int VoltCrestFunc = 12;    // CFV
inline constexpr int PhaseFunc = 14;        // DEG
inline constexpr int VoltFreqFunc = 15;     // VHz
inline constexpr int CurrentFreqFunc = 16;  // IHz
inline constexpr int VoltThdFunc = 17;      // THDV
inline constexpr int CurrentThdFunc = 18;   // THDI
inline constexpr int TimeFunc = 19;         // integration time, shown as hours:minutes:seconds
inline constexpr int VoltRangeFunc = 26;    // V_Range
inline constexpr int CurrentRangeFunc = 27; // I_Range
inline constexpr int WarnFunc = 28;         // four-digit warning code

// Index 0 of the MeasMode radio group: the meter measures DC, and codes 0 and 3 are named Vdc and Idc.
inline constexpr int DcMeasMode = 0;
// The mode the System Configuration page starts with (AC), before any meter has reported its own.
inline constexpr int StartMeasMode = 1;

// The one table of measurement functions, indexed by code.
extern const std::array<MeasFunction, MeasFunctionCount> MeasFunctions;

// The function's entry, or nullptr for a code outside 0 to 28.
const MeasFunction *FindMeasFunction(int code);

// Name the list shows for the code under the given measure mode (MeasMode item index); empty for the
// warning code and for codes outside the table.
std::string_view ListName(int code, int measMode);

// The unit a reading of the code carries; empty for codes without unit or outside the table.
std::string_view UnitOfFunction(int code);

// Code of a list name. Both names of codes 0 and 3 are accepted whatever the measure mode, so a list
// saved under one mode reads back under the other. Names are compared exactly.
std::optional<int> LookUpFunction(std::string_view listName);

// The function column's drop-down entries in their order (codes 0 to 27), named for the measure mode.
std::array<std::string_view, ListableFunctionCount> ListNameChoices(int measMode);

} // namespace zem
