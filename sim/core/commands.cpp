// The meter's command table. Every command the meter understands is one entry here; a query and
// its setting form are separate entries because they take different arguments.

#include "command_handlers.h"
#include "instrument.h"
#include "scpi.h"

namespace zem::sim {

namespace {

void identify(CommandContext &ctx) { ctx.text(ctx.state.identity); }

// Empties only the error queue; the header, verbose and remote flags and the meter settings keep
// their values.
void clearStatus(CommandContext &ctx) { ctx.state.errors.clear(); }

void firmwareDate(CommandContext &ctx) { ctx.text(ctx.state.firmwareDate); }

// Pops the oldest queued error, so repeated queries walk the queue entry by entry. Once it is
// empty the reply is the bare text No Error, with no code in front, unlike a real entry such as
// -113,"Undefined header".
void nextError(CommandContext &ctx)
{
    const auto error = ctx.state.errors.pop();
    ctx.text(error ? ErrorQueue::format(*error) : std::string("No Error"));
}

// Setting form of an on/off flag of InstrumentState, instantiated once per member pointer. The
// table entries that use it declare exactly one argument, which is what makes args.front() usable
// here.
template <bool InstrumentState::*Flag>
void setFlag(CommandContext &ctx)
{
    const auto value = parseBoolean(ctx.args.front());
    // A word parseBoolean does not accept pushes -224 Illegal parameter value and leaves the flag
    // as it was.
    if (!value) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    // Writes through the member pointer; for example setFlag<&InstrumentState::header> with
    // argument 0 sets header to false.
    ctx.state.*Flag = *value;
}

// Answers the text 1 or 0, never ON or OFF, whichever form was used to set the flag.
template <bool InstrumentState::*Flag>
void queryFlag(CommandContext &ctx)
{
    ctx.text((ctx.state.*Flag) ? "1" : "0");
}

} // namespace

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// returned reference. Each entry gives the header in keyword style, whether it is the query form,
// the least and most number of arguments, and the handler. :INTEGrate:TIMer takes exactly three
// arguments, and :VOLTage:CONFig takes one up to voltRangeCount.
const std::vector<CommandEntry> &commandTable()
{
    using namespace handlers;
    // A header appears twice when it has both forms: the setting entry with false and its
    // arguments, and the query entry with true and none. One-shot actions such as :INTEGrate:STARt
    // and read-only records such as :RECall:WARN have a single entry.
    static const std::vector<CommandEntry> table{
        {"*IDN", true, 0, 0, identify},
        {"*CLS", false, 0, 0, clearStatus},
        {":SYSTem:FIRMware:DATE", true, 0, 0, firmwareDate},
        {":STATus:ERRor", true, 0, 0, nextError},
        {":COMMunicate:HEADer", false, 1, 1, setFlag<&InstrumentState::header>},
        {":COMMunicate:HEADer", true, 0, 0, queryFlag<&InstrumentState::header>},
        {":COMMunicate:VERBose", false, 1, 1, setFlag<&InstrumentState::verbose>},
        {":COMMunicate:VERBose", true, 0, 0, queryFlag<&InstrumentState::verbose>},
        {":COMMunicate:REMote", false, 1, 1, setFlag<&InstrumentState::remote>},
        {":COMMunicate:REMote", true, 0, 0, queryFlag<&InstrumentState::remote>},
        {":NUMeric:NUMBer", false, 1, 1, setNumericCount},
        {":NUMeric:NUMBer", true, 0, 0, queryNumericCount},
        {":NUMeric:ITEM#", false, 1, 1, setNumericItem},
        {":NUMeric:ITEM#", true, 0, 0, queryNumericItem},
        {":NUMeric:HEADer", true, 0, 0, queryNumericHeader},
        {":NUMeric:VALue", true, 0, 0, queryNumericValues},
        {":DISPlay:ITEM#", false, 1, 1, setScreenItem},
        {":DISPlay:ITEM#", true, 0, 0, queryScreenItem},
        {":DISPlay:PAGE", false, 1, 1, setDisplayPage},
        {":DISPlay:PAGE", true, 0, 0, queryDisplayPage},
        {":MEASure:MHOLd", false, 1, 1, setMaxHold},
        {":MEASure:MHOLd", true, 0, 0, queryMaxHold},
        {":MODE", false, 1, 1, setMode},
        {":MODE", true, 0, 0, queryMode},
        {":SYNChronize", false, 1, 1, setSync},
        {":SYNChronize", true, 0, 0, querySync},
        {":FILTer", false, 1, 1, setMeterFlag<&MeterSettings::filter>},
        {":FILTer", true, 0, 0, queryMeterFlag<&MeterSettings::filter>},
        {":ZERO", false, 1, 1, setMeterFlag<&MeterSettings::autoZero>},
        {":ZERO", true, 0, 0, queryMeterFlag<&MeterSettings::autoZero>},
        {":CFACtor", false, 1, 1, setCrestFactor},
        {":CFACtor", true, 0, 0, queryCrestFactor},
        {":HARMonics:THD", false, 1, 1, setThdStandard},
        {":HARMonics:THD", true, 0, 0, queryThdStandard},
        {":MEASure:AVERaging:COUNt", false, 1, 1, setAveraging},
        {":MEASure:AVERaging:COUNt", true, 0, 0, queryAveraging},
        {":SCALing:PT:STATe", false, 1, 1, setMeterFlag<&MeterSettings::ptOn>},
        {":SCALing:PT:STATe", true, 0, 0, queryMeterFlag<&MeterSettings::ptOn>},
        {":SCALing:PT:RATio", false, 1, 1, setPtRatio},
        {":SCALing:PT:RATio", true, 0, 0, queryPtRatio},
        {":SCALing:CT:STATe", false, 1, 1, setMeterFlag<&MeterSettings::ctOn>},
        {":SCALing:CT:STATe", true, 0, 0, queryMeterFlag<&MeterSettings::ctOn>},
        {":SCALing:CT:RATio", false, 1, 1, setCtRatio},
        {":SCALing:CT:RATio", true, 0, 0, queryCtRatio},
        {":SYSTem:LCD", false, 1, 1, setMeterFlag<&MeterSettings::lcd>},
        {":SYSTem:LCD", true, 0, 0, queryMeterFlag<&MeterSettings::lcd>},
        {":VOLTage:RANGe", false, 1, 1, setVoltRange},
        {":VOLTage:RANGe", true, 0, 0, queryVoltRange},
        {":CURRent:RANGe", false, 1, 1, setCurrentRange},
        {":CURRent:RANGe", true, 0, 0, queryCurrentRange},
        {":VOLTage:AUTO", false, 1, 1, setVoltAuto},
        {":VOLTage:AUTO", true, 0, 0, queryVoltAuto},
        {":CURRent:AUTO", false, 1, 1, setCurrentAuto},
        {":CURRent:AUTO", true, 0, 0, queryCurrentAuto},
        {":RCONFig", false, 1, 1, setMeterFlag<&MeterSettings::rangeSkip>},
        {":RCONFig", true, 0, 0, queryMeterFlag<&MeterSettings::rangeSkip>},
        {":VOLTage:CONFig", false, 1, voltRangeCount, setVoltConfig},
        {":VOLTage:CONFig", true, 0, 0, queryVoltConfig},
        {":CURRent:CONFig", false, 1, currentRangeCount, setCurrentConfig},
        {":CURRent:CONFig", true, 0, 0, queryCurrentConfig},
        {":HOLD", false, 1, 1, setHold},
        {":HOLD", true, 0, 0, queryHold},
        {":INTEGrate:MODE", false, 1, 1, setIntegMode},
        {":INTEGrate:MODE", true, 0, 0, queryIntegMode},
        {":INTEGrate:FUNCtion", false, 1, 1, setIntegFunction},
        {":INTEGrate:FUNCtion", true, 0, 0, queryIntegFunction},
        {":INTEGrate:TIMer", false, 3, 3, setIntegTimer},
        {":INTEGrate:TIMer", true, 0, 0, queryIntegTimer},
        {":INTEGrate:STARt", false, 0, 0, startIntegration},
        {":INTEGrate:STOP", false, 0, 0, stopIntegration},
        {":INTEGrate:RESet", false, 0, 0, resetIntegration},
        {":INTEGrate:STATe", true, 0, 0, queryIntegState},
        {":RECall:FRAM", true, 0, 0, querySetupRecord},
        {":CALibration:RECord", true, 0, 0, queryCalibrationRecord},
        {":RECall:WARN", true, 0, 0, queryWarning},
        {":RECall:THD:ALL", true, 0, 0, queryHarmonics},
        {":RECall:PROCessor:AD:ALL", true, 0, 0, queryWaveAll},
        {":RECall:PROCessor:AD:VOLTage", true, 0, 0, queryWaveVolt},
        {":RECall:PROCessor:AD:CURRent", true, 0, 0, queryWaveCurrent},
    };
    // The same static vector is returned on every call; nothing adds to it after construction.
    return table;
}

} // namespace zem::sim
