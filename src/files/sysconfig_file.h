#pragma once
// The system configuration file: the whole set-up of the System Configuration page (log options,
// measurement settings, range skipping, integrator settings and the measured-item list) as
// column-aligned text, and the reader that takes such a text back. A file is taken whole or not at
// all: the reader either returns every value or says what is wrong, so a bad file never leaves the
// page half loaded.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// Every value of the file, as the page's controls hold it: items of the radio groups (index of the
// selected entry), ticks, and the texts of the edits.
struct SysConfig {
    // Log options of the Measure page.
    bool LogOn = false;
    std::string LogTime;
    std::string LogFileName;

    int MeasureMode = 1; // 0 DC, 1 AC, 2 AC+DC
    int CrestFactor = 0; // 0 CF3, 1 CF6
    bool VoltAuto = false;
    int VoltRange = 0; // range index under CrestFactor; no meaning while VoltAuto
    bool CurrentAuto = false;
    int CurrentRange = 0;
    int SyncSource = 0; // 0 V, 1 I, 2 Off
    int Filter = 1;     // 0 On, 1 Off
    int AutoZero = 1;   // 0 On, 1 Off
    int Harmonics = 2;  // 0 IEC, 1 CSA, 2 Off
    int Average = 1;    // 0..6 for 1, 2, 4, 8, 16, 32, 64
    bool PtOn = false;
    std::string PtRatio;
    bool CtOn = false;
    std::string CtRatio;
    int Lcd = 0;         // 0 On, 1 Off
    int DisplayPage = 0; // entry of the display page list
    bool GraphVA = false;
    bool GraphHarmonics = false;
    int MaxHold = 1; // 0 On, 1 Off
    bool RangeSkipping = false;
    std::array<bool, 6> VoltConfig{}; // ticked ranges of the skipping panel, by range index
    std::array<bool, 12> CurrentConfig{};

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
struct SysConfigHead {
    std::string Date;     // "yyyy/MM/dd"
    std::string Time;     // "HH:mm:ss"
    std::string FileName; // full path
    std::string Version;  // "Version:1.191004"
    std::string ExeDate;  // empty when the program file was not found
};

// The list holds 1 to 50 items.
inline constexpr int kSysConfigMaxListRows = 50;

// The exact text of a file, lines ended by "\n". An empty text value is written as "(null)" and
// read back as empty, so every value stays one word.
std::string WriteSysConfigText(const SysConfigHead &head, const SysConfig &config);

struct SysConfigRead {
    bool ok = false;
    SysConfig config;  // every value of the file when ok
    std::string error; // what is wrong when not ok, in words for the user
};

// Reads the whole text of a file. Line ends and runs of blanks do not matter; sections, keys and
// the number of values do.
SysConfigRead ReadSysConfigText(std::string_view text);

// The name a chosen save name becomes: "Bench" and "Bench.txt" become "Bench_SysConfig.txt",
// "Bench.dat" becomes "Bench.dat_SysConfig.txt"; a name ending in "SysConfig.txt" is kept.
std::string SysConfigSaveName(std::string_view chosen);
// True for a name with "SysConfig" right before its four-character extension.
bool IsSysConfigName(std::string_view path);
// The folder part of a path: everything before its last "/" or "\" (empty when there is none).
std::string_view FolderOf(std::string_view path);

} // namespace zem
