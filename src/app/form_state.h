#pragma once
// The window's state, grouped by what it holds, so that a routine can be handed exactly the state it
// needs and tested without a window. Flags that the link thread and the main thread both touch are
// atomic. While the link thread runs, the link's exchange state (last command and reply, the receive
// buffer) is its own: the main thread reaches it only through the link thread's call.

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

// The link to the meter and the last exchange on it.
struct LinkState {
    int LinkType = 1;  // 1 RS232, 2 USB, 3 LAN, 4 GPIB
    int BaudIndex = 0; // 9600, 19200, 38400, 57600, 115200
    std::atomic<bool> Connected{false};
    std::string LastCommand; // upper case, without CR LF
    std::string LastReply;   // without CR LF
    std::atomic<int> RetryCount{0};
    std::atomic<bool> CycleSend{false};
    std::atomic<bool> FastSend{false};
    std::array<char, 8192> RxBuffer{};
    int RxLength = 0;
    int GpibDevice = 0;

    bool serial() const { return LinkType <= 2; }
    void clearReceive()
    {
        RxBuffer.fill(0);
        RxLength = 0;
    }
};

// A complete reply to a polling query as the link thread collected it. The window shows it from this
// copy while the link thread goes on with the next exchange.
struct PollReply {
    std::string Command;    // upper case, as sent
    std::string Line;       // a reading or harmonics line, with its CR LF
    std::string Wave;       // a waveform block, both halves
    std::uint32_t Tick = 0; // steady clock, ms: when the reply was complete
};

// What the meter said about itself at connection.
struct Identity {
    std::string InstrumentModel;
    std::string InstrumentSerial;
    std::string FirmwareVersion;
};

// The working folders below the data root.
struct Folders {
    std::string SystemConfigFolder;
    std::string MeasResultFolder;
    std::string ReportConfigFolder;
    std::string ReportResultFolder;
};

// Flags and counters of the polling cycle and the integrator's run state.
struct CycleState {
    std::atomic<bool> Measuring{false};
    std::atomic<bool> IntegRunning{false};
    std::atomic<bool> IntegStopped{false};
    std::atomic<int> PollPhase{0};
    std::atomic<bool> QueryDue{false};
    std::atomic<bool> CommandPending{false};
    std::atomic<bool> CommandTimerArmed{false};
    std::atomic<int> NoReplyTicks{0};
    std::atomic<int> TimeoutCount{0};
    bool LampPhase = false;
    std::atomic<bool> RepeatPhase{false};
    std::atomic<bool> TrackingRestartPending{false};
    // Integrator counters the cycle keeps.
    std::atomic<int> IntegRunTicks{0};
    std::atomic<int> IntegPostStopPolls{0};
    std::atomic<int> IntegPostStopLimit{2};
    std::atomic<bool> IntegFinalRead{false};
    // An integrator button's command waits for the command timer (at most one is set: the buttons
    // take no second press until it has gone out). Only the main thread reads them.
    bool IntegStartRequest = false;
    bool IntegStopRequest = false;
    bool IntegResetRequest = false;
    // A measurement start waits for the command timer to set up its list; it may wait beside an
    // integrator command, and the command timer then performs both. Main thread only.
    bool ListSetupRequest = false;
    // A polling query has been handed to the link thread and its reply (or its time-out) has not been
    // taken yet: set and cleared by the main thread. A waiting command goes out after it.
    std::atomic<bool> PollReplyOwed{false};
    // What the graph tick boxes and the harmonics setting say, for the phase the cycle goes to next.
    std::atomic<bool> VoltCurrentGraphOn{false};
    std::atomic<bool> THDGraphOn{false};
    std::atomic<bool> HarmonicsOff{false};
    // Numeric replies accepted and shown since the window was made.
    std::atomic<long> NumericReplies{0};

    bool busy() const { return Measuring || IntegRunning || IntegStopped; }
    bool IntegRequestPending() const { return IntegStartRequest || IntegStopRequest || IntegResetRequest; }
    // The integrator has stopped and the readings that follow its stop are still to come.
    bool IntegLastReadingsDue() const
    {
        return IntegStopped && (IntegPostStopPolls < IntegPostStopLimit || IntegFinalRead);
    }
    // Everything off or 0; the integrator flags are the integrator's to reset.
    void reset()
    {
        Measuring = false;
        PollPhase = 0;
        QueryDue = false;
        CommandPending = false;
        CommandTimerArmed = false;
        PollReplyOwed = false;
        NoReplyTicks = 0;
        TimeoutCount = 0;
        LampPhase = false;
        RepeatPhase = false;
        TrackingRestartPending = false;
        IntegStartRequest = IntegStopRequest = IntegResetRequest = false;
        ListSetupRequest = false;
    }
};

// The value each meter setting is known to have; a setting is sent only when it changes.
struct SettingCache {
    int KnownMode = 0;
    // KnownMode came from the meter; until then names follow the page's start mode.
    bool KnownModeRead = false;
    int KnownCrestFactor = 0;
    int KnownVoltAuto = 0;
    int KnownVoltRange = 0;
    int KnownCurrentAuto = 0;
    int KnownCurrentRange = 0;
    int KnownSync = 0;
    int KnownFilter = 0;
    int KnownAutoZero = 0;
    int KnownThd = 0;
    int KnownAverage = 0;
    int KnownPtState = 0;
    int KnownPtRatio = 0;
    int KnownCtState = 0;
    int KnownCtRatio = 0;
    int KnownMaxHold = 0;
    int KnownLcd = 0;
    int KnownDisplayPage = 0;
    int KnownIntegMode = 0;
    int KnownIntegFunction = 0;
    int KnownIntegTime = 0;
};

// Which voltage and current ranges auto ranging may use (entries 1..6 and 1..12).
struct RangeSkipState {
    bool RangeSkipEnabled = false;
    std::array<int, 7> VoltRangeOn{};
    std::array<int, 13> CurrentRangeOn{};
    std::array<int, 7> KnownVoltRangeOn{};
    std::array<int, 13> KnownCurrentRangeOn{};

    // The top voltage range and the two top current ranges of each crest factor can never be
    // skipped.
    void reset()
    {
        *this = RangeSkipState{};
        VoltRangeOn[6] = KnownVoltRangeOn[6] = 1;
        CurrentRangeOn[6] = KnownCurrentRangeOn[6] = 1;
        CurrentRangeOn[12] = KnownCurrentRangeOn[12] = 1;
    }
};

// The measurement logs of a run: the list log and the integrator log keep parallel sets of members.
// Paths are full paths; tick times are "MM/dd/yyyy HH:mm:ss" texts.
struct LogState {
    int LogInterval = 1; // seconds between records, shared by both logs
    // Each side's run has names of its own: a run that logs never writes into an earlier run's files.
    bool ListLogNamed = false;
    bool IntegLogNamed = false;
    // The run folder the live sides share: its log name and the stamp its names carry.
    std::string LogRunName;
    std::tm LogRunStamp{};
    // A failed write has been reported during the side's run; the user is told once per run.
    bool ListLogWarned = false;
    bool IntegLogWarned = false;
    bool LogStopAfterFinal = false;
    // What the list side's open, write and close steps act on: 0 none, 1 list log, 2 waveform file,
    // 3 harmonics file.
    int ListLogTarget = 0;
    bool ListLogNewFile = false;
    bool IntegLogNewFile = false;
    bool ListLogEnded = false;
    bool IntegLogEnded = false;
    // An integrator reset during a measurement moved on to the next numbered integrator log; the
    // next integration of that measurement begins it.
    bool IntegLogNextFile = false;
    bool IntegLogActive = false;
    int ListLogArmed = 0;
    int IntegLogArmed = 0;
    int ListLogSeconds = 0;
    int IntegLogSeconds = 0;
    int ListLogRecordNo = 0;
    int IntegLogRecordNo = 0;
    int ListLogFileRecords = 0;
    int IntegLogFileRecords = 0;
    int ListLogFileNo = 1;
    int IntegLogFileNo = 1;
    std::string ListLogTickTime;
    std::string IntegLogTickTime;
    std::string ListLogPrevTime;
    std::string IntegLogPrevTime;
    bool ListLogHasPrev = false;
    bool IntegLogHasPrev = false;
    int ListLogGap = 1;
    int IntegLogGap = 1;
    // The focus goes back into a rejected log entry: the entry it leaves was not left by the user.
    bool LogEntryRefocus = false;

    std::string LogName;
    std::string ListLogFile;
    std::string IntegLogFile;
    std::string WaveLogFile;
    std::string HarmLogFile;
    std::string WaveVoltBmpFile;
    std::string WaveCurrBmpFile;
    std::string HarmVoltBmpFile;
    std::string HarmCurrBmpFile;
};

// A standby-power test: its clock, method and stable phase, the Result Interval, the limits of each
// function (indexed by function code like the tracking arrays) and a limit being typed.
struct ReportState {
    int TestTickCount = 0;             // polling ticks in the current test second, 0..4
    std::uint32_t TestElapsed = 0;     // test seconds counted
    std::uint32_t TestStopSeconds = 0; // 0: runs until Stop
    std::string TestTimeText;          // HHHH:MM:SS
    int ChartLabelCount = 0;
    int ChartLabelEvery = 1;
    int ReportMethod = 0; // 0 Average, 1 Sampling
    std::uint32_t ReportStableAt = 0;
    bool ReportStable = false;
    bool ReportStableSeen = false;
    std::uint32_t PollSentTick = 0; // ms
    std::uint32_t ReplyTick = 0;    // ms
    double IntervalValue = 0.0;
    double IntervalMaxValue = 0.0;
    double IntervalMinValue = 0.0;
    std::string IntervalMaxText;
    std::string IntervalMinText;
    bool IntervalStableSeen = false;
    double IntervalMaxLimit = 0.0;
    double IntervalMinLimit = 0.0;
    std::array<int, 9> LimitRowFunc{}; // entries 1..8: function code of limit row r
    std::array<double, 35> MaxLimitValue{};
    std::array<double, 35> MinLimitValue{};
    std::array<std::int32_t, 35> MaxLimitExp{};
    std::array<std::int32_t, 35> MinLimitExp{};
    std::array<bool, 2> LimitEditPending{}; // [0] Max.Limit, [1] Min.Limit
    int LimitEditRow = 0;
};
