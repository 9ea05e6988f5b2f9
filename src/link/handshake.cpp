// The connect-time handshake: make sure the meter is a ZEM-4410 with recent enough firmware, put it
// in a known state, read its set-up and measuring list, and only then let the window unlock.

#include "app/zemform.h"
#include "link/identity.h"

bool TZEMForm::IdentifyInstrument()
{
    link.RetryCount = 0;
    SendCommand(":INTEGRATE:STOP");
    SendCommand(":INTEGRATE:RESET");
    SendCommand("*CLS");
    SendCommand("*IDN?");
    SleepMs(1000);
    std::string reply = ReadResponse();
    while (reply.empty()) {
        if (link.RetryCount >= 3) {
            ReportOffLine();
            return false;
        }
        ++link.RetryCount;
        SendCommand("*CLS");
        SendCommand("*IDN?");
        reply = ReadResponse();
    }

    const zem::IdentityReply fields = zem::ParseIdentity(reply);
    if (fields.Model != zem::MeterModel) {
        ShowWarning(QStringLiteral("The Software for ZEM-4410 !"));
        GoOffLine();
        return false;
    }

    link.RetryCount = 0;
    SendCommand(":COMMUNICATE:HEADER 0");
    SendCommand(":COMMUNICATE:VERBOSE 0");
    SendCommand(":SYSTem:FIRMware:DATE?");
    std::string date = ReadResponse();
    while (date.empty()) {
        if (link.RetryCount >= 3) {
            ReportOffLine();
            return false;
        }
        ++link.RetryCount;
        SendCommand(":SYSTem:FIRMware:DATE?");
        date = ReadResponse();
    }
    if (!zem::FirmwareAccepted(zem::FirmwareVersionNumber(fields.Firmware), zem::FirmwareDateNumber(date))) {
        ShowWarning(QStringLiteral("The firmware version is wrong !"));
        GoOffLine();
        return false;
    }

    identity.InstrumentModel = fields.Model;
    identity.InstrumentSerial = fields.Serial;
    identity.FirmwareVersion = fields.Firmware;

    SendCommand(":DISPlAY:PAGE MEAS");
    SendCommand(":MEASURE:MHOLD OFF");
    SendCommand(":HOLD OFF");
    SendCommand(":INTEGRATE:STOP");
    SendCommand(":INTEGRATE:RESET");

    if (!ReadInstrumentSetup()) {
        ReportOffLine();
        return false;
    }
    ReadScreenState();

    // The meter's numeric list is rebuilt whole: every slot is sent, changed or not.
    for (int row = 1; row <= list.ListItemCount; ++row)
        ReadListFunctions(row);
    BuildSlotTable();
    list.SentSlotFunc = list.SlotFunc;
    SendSlotCount();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return false;
    }
    link.FastSend = true;
    for (int slot = 1; slot <= list.SlotCount; ++slot)
        SendSlotItem(slot);
    link.FastSend = false;
    CheckSlotHeaders();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return false;
    }

    ReadCalibrationRecord();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return false;
    }
    QueryWarning();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return false;
    }
    ShowIntegStatus();
    InitEnlargeBox(0);
    return true;
}
