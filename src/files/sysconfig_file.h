#pragma once
// The system configuration file: the whole set-up of the System Configuration page (log options,
// measurement settings, range skipping, integrator settings and the measured-item list) as
// column-aligned text, and the reader that takes such a text back. A file is taken whole or not at
// all: the reader either returns every value or says what is wrong, so a bad file never leaves the
// page half loaded.

#include "files/setup_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace zem {

// Every value of the file, as the page's controls hold them: the meter set-up, then the log
// options and graph boxes of the Measure page, the integrator settings and the list.
struct SysConfig : MeterSetup {
    // Log options of the Measure page.
    bool LogOn = false;
    std::string LogTime;
    std::string LogFileName;

    bool GraphVA = false;
    bool GraphHarmonics = false;

    int IntegMode = 0; // 0 Manual, 1 Standard
    int IntegFunc = 0; // 0 Watt, 1 Ampere
    std::string SetTimeHH;
    std::string SetTimeMM;
    std::string SetTimeSS;

    // Function names of the list rows 1, 2, ... (the rows are numbered by position).
    std::vector<std::string> ListFunctions;

    bool operator==(const SysConfig &) const = default;
};

// The head lines: when and where the file was written, and by which program.
using SysConfigHead = FileHead;

// The list holds 1 to 50 items.
inline constexpr int kSysConfigMaxListRows = 50;

// The exact text of a file, lines ended by "\n". An empty text value is written as "(null)" and
// read back as empty, so every value stays one word.
std::string WriteSysConfigText(const SysConfigHead &head, const SysConfig &config);

using SysConfigRead = FileRead<SysConfig>;

// Reads the whole text of a file. Line ends and runs of blanks do not matter; sections, keys and
// the number of values do.
SysConfigRead ReadSysConfigText(std::string_view text);

// The name a chosen save name becomes: "Bench" and "Bench.txt" become "Bench_SysConfig.txt",
// "Bench.dat" becomes "Bench.dat_SysConfig.txt"; a name ending in "SysConfig.txt" is kept.
std::string SysConfigSaveName(std::string_view chosen);
// True for a name with "SysConfig" right before its four-character extension.
bool IsSysConfigName(std::string_view path);

} // namespace zem
