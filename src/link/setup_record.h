#pragma once
// The meter's set-up record (":RECALL:FRAM?": 199 fields of three digits) and calibration record
// (":CAL:RECORD?": 54 numbers), and how long to wait for such long replies at the link's speed.

#include <array>
#include <optional>
#include <string>

namespace zem {

constexpr int kSetupRecordLength = 597;
constexpr int kSetupFieldCount = 199;

struct SetupRecord {
    std::array<int, kSetupFieldCount> field{};
    // PT or CT ratio x 1000 from its four bytes starting at first (47 for PT, 52 for CT): whole part
    // and thousandths, each high byte x 256 + low byte. Counted in whole thousandths, so the ratio
    // the page shows and the one the setting cache compares are the same number.
    int ratioThousandths(int first) const;
};

// Exactly 597 characters, else nothing. A field that is not three digits reads as 0.
std::optional<SetupRecord> ParseSetupRecord(const std::string &text);

// Function code of an instrument screen item code.
int ScreenCodeToFunction(int code);

// Milliseconds to wait for a reply of the given length; speedIndex is the baud index on RS232 and 4
// on every faster link.
int BulkReplyWaitMs(int length, int speedIndex);

struct CalibrationRecord {
    std::array<double, 6> VoltGainPos;
    std::array<double, 6> VoltGainNeg;
    std::array<int, 6> VoltZero;
    std::array<double, 12> CurrGainPos;
    std::array<double, 12> CurrGainNeg;
    std::array<int, 12> CurrZero;
    CalibrationRecord();
};

// Number of fields: commas plus one, where a comma as the very last character adds none.
int CountCalibrationFields(const std::string &text);
// Stores the fields of a 54-field record into cal. Storing stops at the first field that is not a
// plain number, except that the last field is always taken as the zero count of the top current
// range when it reads as a whole number.
void StoreCalibrationRecord(const std::string &text, CalibrationRecord &cal);

} // namespace zem
