// Reading the meter's whole set-up and its calibration record at connection time. Both are long
// replies; the wait before reading grows with the record's length at the link's speed.

#include "app/zemform.h"
#include "link/setup_record.h"
#include "measure/functions.h"

void TZEMForm::WaitForBulkReply(int length)
{
    const int speedIndex = link.LinkType == 1 ? link.BaudIndex : 4;
    SleepMs(zem::BulkReplyWaitMs(length, speedIndex));
}

bool TZEMForm::ReadInstrumentSetup()
{
    link.RetryCount = 0;
    SendCommand(":RECALL:FRAM?");
    WaitForBulkReply(zem::kSetupRecordLength);
    std::string reply = ReadResponse();
    while (reply.size() != static_cast<std::size_t>(zem::kSetupRecordLength)) {
        if (link.RetryCount > 2)
            return false;
        SendCommand(":RECALL:FRAM?");
        WaitForBulkReply(zem::kSetupRecordLength);
        SleepMs(100);
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(reply.size() == static_cast<std::size_t>(zem::kSetupRecordLength));
    const auto record = zem::ParseSetupRecord(reply);
    if (!record)
        return false;
    ApplySetupRecord(*record);
    return true;
}

void TZEMForm::ApplySetupRecord(const zem::SetupRecord &record)
{
    const auto &f = record.field;
    ranges.RangeSkipEnabled = f[180] == 1;
    for (int n = 1; n <= 6; ++n)
        ranges.VoltRangeOn[static_cast<std::size_t>(n)] = ranges.KnownVoltRangeOn[static_cast<std::size_t>(n)] =
            f[static_cast<std::size_t>(180 + n)] == 1 ? 1 : 0;
    for (int n = 1; n <= 12; ++n)
        ranges.CurrentRangeOn[static_cast<std::size_t>(n)] = ranges.KnownCurrentRangeOn[static_cast<std::size_t>(n)] =
            f[static_cast<std::size_t>(186 + n)] == 1 ? 1 : 0;

    settings.KnownCrestFactor = f[42] - 1 == 1 ? 1 : 0;
    settings.KnownMode = f[72] - 1;
    settings.KnownModeRead = true;
    SelectMeasModeItem(f[72] - 1);
    FillEnlargeFunctions();
    if (f[70] == 0) {
        settings.KnownVoltAuto = 1;
    } else {
        settings.KnownVoltAuto = 0;
        settings.KnownVoltRange = f[70] - 1;
        VoltRangeIndex = f[70] - 1;
    }
    if (f[71] == 0) {
        settings.KnownCurrentAuto = 1;
    } else {
        settings.KnownCurrentAuto = 0;
        settings.KnownCurrentRange = f[71] - 1;
        CurrentRangeIndex = f[71] - 1;
    }
    settings.KnownSync = f[40] - 1;
    settings.KnownFilter = f[41] - 1;
    settings.KnownAutoZero = f[43] - 1;
    settings.KnownThd = f[45] - 1;
    // The polling worker skips the harmonics query while the meter computes no harmonics.
    cycle.HarmonicsOff = f[45] == 3;
    settings.KnownAverage = f[44] - 1;
    settings.KnownPtState = f[46] == 1 ? 1 : 0;
    settings.KnownPtRatio = static_cast<int>(record.ratio(47) * 1000.0 + 1e-6);
    settings.KnownCtState = f[51] == 1 ? 1 : 0;
    settings.KnownCtRatio = static_cast<int>(record.ratio(52) * 1000.0 + 1e-6);
    settings.KnownIntegMode = f[60] - 1;
    settings.KnownIntegFunction = f[61] - 1;
    SelectIntegFuncItem(f[61] - 1);
    IntegSetSeconds = (f[62] * 256 + f[63]) * 3600 + f[64] * 60 + f[65];
    settings.KnownIntegTime = IntegSetSeconds;
    settings.KnownMaxHold = f[81] == 1 ? 0 : 1;

    // The meter's eight screen items become the first eight list rows.
    for (int row = 1; row <= 8; ++row) {
        const int code = zem::ScreenCodeToFunction(f[static_cast<std::size_t>(72 + row)]);
        list.ListItemFunc[static_cast<std::size_t>(row)] = code;
        list.ScreenItemFunc[static_cast<std::size_t>(row)] = code;
        if (row <= measure.ListMeasGrid->rowCount())
            SetListName(row, code);
    }
}

void TZEMForm::ReadCalibrationRecord()
{
    link.RetryCount = 0;
    SendCommand(":CAL:RECORD?");
    WaitForBulkReply(500);
    const std::string first = ReadResponse();
    // An unterminated first reply counts as empty.
    std::string text = link.LastReply.substr(0, first.size());
    while (zem::CountCalibrationFields(text) != 54) {
        if (link.RetryCount > 2)
            return;
        SendCommand(":CAL:RECORD?");
        WaitForBulkReply(600);
        text = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(zem::CountCalibrationFields(text) == 54);
    zem::StoreCalibrationRecord(text, calibration);
}
