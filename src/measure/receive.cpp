// Collecting polling replies on every link: the serial receive event on the main thread, and the
// LAN and GPIB workers, which hand each complete reply to the main thread.

#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/serial_port.h"
#include "measure/poll_rules.h"
#include "measure/poll_thread.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
constexpr int kWaveArea = 4096;   // waveform bytes collect in the first 4096 bytes of RxBuffer
constexpr int kGpibReadAt = 4096; // each GPIB read lands here
constexpr int kGpibReadSize = 2048;
// While the main thread owns the link the worker looks again this often: short against the 100 ms
// the main thread waits after each query, long enough not to keep a core busy.
constexpr int kGateClosedPauseMs = 10;

// Marks a worker iteration as one that may use the link, from before it looks at the gate until it
// ends or has found the gate closed; the main thread takes the link over only while it is clear.
class WorkerOnLink {
public:
    explicit WorkerOnLink(std::atomic<bool> &flag) : flag_(flag) { flag_ = true; }
    ~WorkerOnLink() { release(); }
    WorkerOnLink(const WorkerOnLink &) = delete;
    WorkerOnLink &operator=(const WorkerOnLink &) = delete;
    void release() { flag_ = false; }

private:
    std::atomic<bool> &flag_;
};

zem::WaveLink WaveLinkOf(int linkType)
{
    if (linkType == 1)
        return zem::WaveLink::Rs232;
    return linkType == 4 ? zem::WaveLink::Gpib : zem::WaveLink::UsbOrLan;
}
} // namespace

// Appends waveform bytes; bytes beyond the waveform area are dropped rather than written past it.
void TZEMForm::AppendWaveBytes(const char *bytes, int count)
{
    const int room = std::max(0, kWaveArea - link.RxLength);
    const int take = std::min(count, room);
    if (take > 0)
        std::memcpy(link.RxBuffer.data() + link.RxLength, bytes, static_cast<std::size_t>(take));
    link.RxLength += take;
}

zem::WaveBlock TZEMForm::WaveState(const std::string &command) const
{
    return zem::WaveformBlockState(WaveLinkOf(link.LinkType), command, link.RxBuffer.data(), link.RxLength);
}

void TZEMForm::ZEMComRxChar(int count)
{
    // The console page reads its replies itself.
    if (ui.ZEMPage->currentIndex() == PageTest)
        return;
    if (!cycle.gateOpen() || !IsPollQuery()) {
        ZEMCom->discardInput();
        if (cycle.CommandPending)
            SleepMs(100);
        return;
    }
    cycle.Receiving = true;
    bool complete = false;
    if (cycle.PollPhase == 2) {
        const std::string bytes = ZEMCom->read(count);
        AppendWaveBytes(bytes.data(), static_cast<int>(bytes.size()));
        complete = WaveState(link.LastCommand) != zem::WaveBlock::Incomplete;
    } else {
        link.LastReply += ZEMCom->readAll();
        complete = zem::EndsWithCrLf(link.LastReply);
    }
    cycle.Receiving = false;
    cycle.PendingWaitTicks = 0;
    if (!complete)
        return;
    cycle.TimeoutCount = 0;
    cycle.NoReplyTicks = 0;
    if (ReportMode)
        UpdateReportInterval();
    CheckErrorStatus();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    if (WaveState(link.LastCommand) == zem::WaveBlock::VoltageDone)
        RequestCurrentBlock();
    else
        PostProcessReply();
}

// The voltage half of a waveform is in: ask for the current half at once, so that it follows the
// voltage samples directly in the buffer.
void TZEMForm::RequestCurrentBlock()
{
    cycle.Receiving = true;
    link.RxLength -= 2;
    link.CycleSend = true;
    SendCommand(":RECALL:PROCESSOR:AD:CURRENT?");
    link.CycleSend = false;
    cycle.QueryDue = false;
    cycle.Receiving = false;
}

void TZEMForm::PollTimedOut()
{
    AdvancePollPhase();
    cycle.PollReplyOwed = false;
    // A waiting command goes first; the command timer asks again after it.
    if (!cycle.CommandPending)
        cycle.QueryDue = true;
    ++cycle.TimeoutCount;
    cycle.NoReplyTicks = 0;
    cycle.PendingWaitTicks = 0;
}

// Runs on the worker: the reply is complete; check the meter's error status, then let the main
// thread show it.
void TZEMForm::FinishWorkerReply()
{
    CheckErrorStatus();
    if (link.RetryCount >= 3) {
        cycle.PollReplyOwed = false;
        ReportOffLine();
        return;
    }
    if (ReportMode)
        pollThread->handOver([this] { UpdateReportInterval(); });
    if (WaveState(link.LastCommand) == zem::WaveBlock::VoltageDone) {
        // The current half is owed now.
        RequestCurrentBlock();
        return;
    }
    // The iteration keeps the link until the reply has been shown: a waiting command goes after it.
    cycle.PollReplyOwed = false;
    pollThread->handOver([this] { PostProcessReply(); });
}

void TZEMForm::LanThreadRun()
{
    WorkerOnLink onLink(cycle.WorkerOnLink);
    if (!cycle.workerMayCollect() || !IsPollQuery()) {
        onLink.release();
        pollThread->pause(kGateClosedPauseMs);
        return;
    }
    if (!IdLAN.hasData()) {
        (void)IdLAN.waitForData(1000);
        if (++cycle.NoReplyTicks > 10)
            PollTimedOut();
        return;
    }
    cycle.Receiving = true;
    cycle.TimeoutCount = 0;
    cycle.NoReplyTicks = 0;
    const std::string bytes = IdLAN.readAll();
    bool complete = false;
    if (cycle.PollPhase == 2) {
        AppendWaveBytes(bytes.data(), static_cast<int>(bytes.size()));
        complete = WaveState(link.LastCommand) != zem::WaveBlock::Incomplete;
    } else {
        link.LastReply += bytes;
        complete = !link.LastReply.empty() && link.LastReply.back() == '\n';
    }
    if (complete)
        FinishWorkerReply();
    cycle.Receiving = false;
    cycle.PendingWaitTicks = 0;
}

void TZEMForm::GpibThreadRun()
{
    WorkerOnLink onLink(cycle.WorkerOnLink);
    if (!cycle.workerMayCollect() || !IsPollQuery()) {
        onLink.release();
        pollThread->pause(kGateClosedPauseMs);
        return;
    }
    char *area = link.RxBuffer.data() + kGpibReadAt;
    std::memset(area, 0, kGpibReadSize);
    const int status = gpib.ibrd(link.GpibDevice, area, kGpibReadSize);
    if (status & (gpib::ERR | gpib::TIMO)) {
        if (++cycle.NoReplyTicks > 3)
            PollTimedOut();
        return;
    }
    cycle.TimeoutCount = 0;
    cycle.Receiving = true;
    const int count = std::clamp(gpib.count(), 0, kGpibReadSize);
    const std::string text(area, strnlen(area, static_cast<std::size_t>(count)));
    std::memset(area, 0, kGpibReadSize);
    bool complete = false;
    if (cycle.PollPhase == 2) {
        AppendWaveBytes(text.data(), static_cast<int>(text.size()));
        complete = WaveState(link.LastCommand) != zem::WaveBlock::Incomplete;
    } else {
        link.LastReply += text;
        complete = zem::EndsWithCrLf(text);
    }
    if (complete)
        FinishWorkerReply();
    cycle.Receiving = false;
    cycle.PendingWaitTicks = 0;
}

void TZEMForm::PostProcessReply()
{
    const std::string command = link.LastCommand;
    cycle.Receiving = true;
    if (command.rfind(":RECALL:PROCESSOR:AD:", 0) == 0) {
        if (link.LinkType == 4)
            UpdateGpibWaveformDisplay();
        else
            UpdateWaveformDisplay();
        cycle.PollPhase = 0;
        if (!cycle.CommandPending)
            cycle.QueryDue = true;
        link.RxLength = 0;
        std::memset(link.RxBuffer.data(), 0, link.LinkType == 4 ? 4096 : 2048);
        cycle.Receiving = false;
        cycle.PendingWaitTicks = 0;
        return;
    }

    const bool numeric = command == ":NUMERIC:VALUE?";
    std::string line;
    if (!zem::AcceptReplyLine(link.LastReply, numeric, list.SlotCount, line)) {
        // A line with the wrong number of values, or without its CR, is asked for again.
        if (!cycle.CommandPending)
            cycle.QueryDue = true;
    } else {
        link.LastReply = line;
        if (cycle.PollPhase == 0) {
            ++cycle.NumericReplies;
            if (ReportMode) {
                UpdateReportDisplay();
            } else {
                UpdateMeasDisplay();
                if (cycle.Measuring && !cycle.RepeatPhase)
                    AdvancePollPhase();
                else if (!cycle.Measuring && cycle.IntegRunning)
                    cycle.PollPhase = 0;
                if (!cycle.RepeatPhase && cycle.IntegStopped && cycle.IntegFinalRead)
                    FinishIntegratorPolling();
            }
        } else if (cycle.PollPhase == 1) {
            UpdateHarmonicsDisplay();
            if (cycle.Measuring && !cycle.RepeatPhase)
                AdvancePollPhase();
            else if (!cycle.Measuring && !cycle.RepeatPhase)
                cycle.PollPhase = 0;
        }
        if (!cycle.CommandPending
            && (cycle.Measuring || cycle.IntegRunning
                || (cycle.IntegStopped && cycle.IntegPostStopPolls < cycle.IntegPostStopLimit)))
            cycle.QueryDue = true;
    }
    cycle.Receiving = false;
    cycle.PendingWaitTicks = 0;
}

// The integrator's last reading after a stop has been shown: without a measurement, polling ends.
void TZEMForm::FinishIntegratorPolling()
{
    cycle.IntegFinalRead = false;
    EndIntegLog();
    if (cycle.Measuring)
        return;
    MeasTimer->stop();
    cycle.LampPhase = false;
    SetStatusLamp("Red");
    StopPollingThread();
    cycle.QueryDue = false;
    cycle.NoReplyTicks = 0;
    cycle.TimeoutCount = 0;
    UpdateBusyControls();
    if (ui.ZEMPage->currentIndex() == PageMeasure) {
        WarnRangeTimer->start();
        WarnTimerSuspended = false;
    }
}

void TZEMForm::StartPollingThread()
{
    if (link.LinkType == 3)
        pollThread->start([this] { LanThreadRun(); });
    else if (link.LinkType == 4)
        pollThread->start([this] { GpibThreadRun(); });
}

void TZEMForm::StopPollingThread()
{
    pollThread->stop();
    // A GPIB meter keeps the reply to a poll that nobody read any more (the worker gave up waiting or
    // was stopped first): the next exchange would take it for its own answer, and every later one the
    // answer before its own. Clearing the device drops it, as at connection.
    if (link.LinkType == 4 && cycle.PollReplyOwed && link.GpibDevice != 0)
        gpib.ibclr(link.GpibDevice);
    cycle.PollReplyOwed = false;
}
