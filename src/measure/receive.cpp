// Polling on every link: the link thread sends each query the window asks for, collects the reply,
// checks the meter's error status and posts the reply to the window thread, which shows it and decides
// the next query. The window thread never waits for a reading.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/link_session.h"
#include "link/link_thread.h"
#include "link/serial_port.h"
#include "measure/poll_rules.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
constexpr int kWaveArea = 4096;   // waveform bytes collect in the first 4096 bytes of RxBuffer
constexpr int kGpibReadAt = 4096; // each GPIB read lands here
constexpr int kGpibReadSize = 2048;
// How often the link thread looks for a query the window asked for, and for serial characters.
constexpr int kIdleLookMs = 10;
constexpr int kSerialLookMs = 5;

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

bool TZEMForm::IsPollQuery() const
{
    return zem::IsPollQuery(link.LastCommand);
}

// Link thread: takes what has arrived for the query last sent. Complete once the reply's line end (or
// the waveform block's end) is in.
bool TZEMForm::TakeReplyBytes(const std::string &bytes)
{
    if (!bytes.empty())
        transcript.record(link.LinkType, zem::Transcript::Direction::Received, bytes);
    if (zem::IsWaveQuery(link.LastCommand)) {
        AppendWaveBytes(bytes.data(), static_cast<int>(bytes.size()));
        return WaveState(link.LastCommand) != zem::WaveBlock::Incomplete;
    }
    link.LastReply += bytes;
    return link.LinkType == 3 ? !link.LastReply.empty() && link.LastReply.back() == '\n'
                              : zem::EndsWithCrLf(link.LastReply);
}

// Link thread: collects the reply to the query just sent, within the time each link allows it.
TZEMForm::Collected TZEMForm::CollectReply()
{
    if (link.serial()) {
        // A serial meter is given as many polling ticks as it always was before the question is asked
        // again; a reply still arriving counts against them too.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SerialReplyMs.load());
        for (;;) {
            if (linkThread->queryCancelled())
                return Collected::Stopped;
            const std::string bytes = ZEMCom->readAll();
            if (!bytes.empty() && TakeReplyBytes(bytes))
                return Collected::Complete;
            if (std::chrono::steady_clock::now() > deadline)
                return Collected::SerialTimeOut;
            linkThread->pause(kSerialLookMs);
        }
    }
    int emptyWaits = 0;
    if (link.LinkType == 3) {
        for (;;) {
            if (linkThread->queryCancelled())
                return Collected::Stopped;
            if (!IdLAN.hasData()) {
                (void)IdLAN.waitForData(1000);
                if (++emptyWaits > 10)
                    return Collected::TimeOut;
                continue;
            }
            emptyWaits = 0;
            if (TakeReplyBytes(IdLAN.readAll()))
                return Collected::Complete;
        }
    }
    for (;;) {
        if (linkThread->queryCancelled())
            return Collected::Stopped;
        char *area = link.RxBuffer.data() + kGpibReadAt;
        std::memset(area, 0, kGpibReadSize);
        const int status = gpib.ibrd(link.GpibDevice, area, kGpibReadSize);
        if (status & (gpib::ERR | gpib::TIMO)) {
            if (++emptyWaits > 3)
                return Collected::TimeOut;
            continue;
        }
        const int count = std::clamp(gpib.count(), 0, kGpibReadSize);
        const std::string text(area, strnlen(area, static_cast<std::size_t>(count)));
        std::memset(area, 0, kGpibReadSize);
        if (TakeReplyBytes(text))
            return Collected::Complete;
    }
}

// Link thread: one turn of polling. Sends the query the window asked for, collects the reply, checks
// the meter's error status and posts the reply; a waveform's voltage half is followed at once by the
// question for its current half, so that the two halves lie together in the buffer.
void TZEMForm::PollIteration()
{
    const std::optional<std::string> query = linkThread->nextQuery(kIdleLookMs);
    if (!query)
        return;
    // Taken after the query: a polling run's queries are asked for after its start counted.
    const unsigned generation = PollGeneration.load();
    link.LastReply.clear();
    if (zem::IsWaveQuery(*query)) {
        link.RxLength = 0;
        std::memset(link.RxBuffer.data(), 0, kWaveArea);
    }
    std::string command = *query;
    for (;;) {
        link.CycleSend = true;
        SendCommand(command);
        link.CycleSend = false;
        if (!link.Connected)
            return;
        const Collected collected = CollectReply();
        if (collected != Collected::Complete && link.LinkType == 4 && link.GpibDevice != 0) {
            // A GPIB meter keeps the reply to a poll that nobody reads any more (given up or stopped
            // first): the next exchange would take it for its own answer, and every later one the
            // answer before its own. A device clear drops it, as at connection. (The serial and LAN
            // links drop what is left before each command.)
            gpib.ibclr(link.GpibDevice);
        }
        if (collected == Collected::Stopped)
            return;
        if (collected != Collected::Complete) {
            linkThread->post([this, serial = collected == Collected::SerialTimeOut, generation] {
                PollTimedOut(serial, generation);
            });
            return;
        }
        PollReply reply;
        reply.Tick = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(platform_.now().time_since_epoch()).count());
        CheckErrorStatus();
        if (link.RetryCount >= 3) {
            ReportOffLine();
            return;
        }
        if (WaveState(link.LastCommand) == zem::WaveBlock::VoltageDone) {
            link.RxLength -= 2;
            command = ":RECALL:PROCESSOR:AD:CURRENT?";
            continue;
        }
        reply.Command = link.LastCommand;
        if (zem::IsWaveQuery(reply.Command))
            reply.Wave.assign(link.RxBuffer.data(), static_cast<std::size_t>(std::clamp(link.RxLength, 0, kWaveArea)));
        else
            reply.Line = link.LastReply;
        linkThread->post([this, reply = std::move(reply), generation] { TakePollReply(reply, generation); });
        return;
    }
}

// Window thread: the reply to the query asked for is in.
void TZEMForm::TakePollReply(const PollReply &reply, unsigned generation)
{
    if (generation != PollGeneration || !cycle.PollReplyOwed)
        return; // polling ended meanwhile
    cycle.PollReplyOwed = false;
    cycle.TimeoutCount = 0;
    cycle.NoReplyTicks = 0;
    if (ReportMode)
        UpdateReportInterval(reply.Tick);
    PostProcessReply(reply);
    // A serial reply and its error-status check outlast a polling tick, and a serial meter has always
    // been asked its next question as soon as they were done, not at the tick after: it keeps that
    // pace. (LAN and GPIB always asked at the next tick.)
    if (link.serial() && cycle.QueryDue && MeasTimer->isActive())
        MeasTimerTimer();
}

// Window thread: no reply came in the time the link allows. A serial meter is asked the same question
// again; on LAN and GPIB the cycle goes on with its next question.
void TZEMForm::PollTimedOut(bool serial, unsigned generation)
{
    if (generation != PollGeneration || !cycle.PollReplyOwed)
        return;
    cycle.PollReplyOwed = false;
    if (!serial)
        AdvancePollPhase();
    // A waiting command goes first; the command timer asks again after it.
    if (!cycle.CommandPending)
        cycle.QueryDue = true;
    ++cycle.TimeoutCount;
    cycle.NoReplyTicks = 0;
}

void TZEMForm::PostProcessReply()
{
    PollReply reply;
    reply.Command = link.LastCommand;
    if (zem::IsWaveQuery(reply.Command))
        reply.Wave.assign(link.RxBuffer.data(), static_cast<std::size_t>(std::clamp(link.RxLength, 0, kWaveArea)));
    else
        reply.Line = link.LastReply;
    PostProcessReply(reply);
}

void TZEMForm::PostProcessReply(const PollReply &reply)
{
    shownReply = reply;
    const std::string &command = reply.Command;
    if (zem::IsWaveQuery(command)) {
        if (link.LinkType == 4)
            UpdateGpibWaveformDisplay();
        else
            UpdateWaveformDisplay();
        cycle.PollPhase = 0;
        if (!cycle.CommandPending)
            cycle.QueryDue = true;
        return;
    }

    const bool numeric = command == ":NUMERIC:VALUE?";
    std::string line;
    if (!zem::AcceptReplyLine(shownReply.Line, numeric, list.SlotCount, line)) {
        // A line with the wrong number of values, or without its CR, is asked for again.
        if (!cycle.CommandPending)
            cycle.QueryDue = true;
    } else {
        shownReply.Line = line;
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
    // A serial meter has sixteen polling ticks to answer before it is asked again.
    SerialReplyMs = 16 * MeasTimer->interval();
    ++PollGeneration;
    StartLinkThread();
}

void TZEMForm::StopPollingThread()
{
    // The poll under way is given up; a reply posted before it is not taken for one of a later run.
    linkThread->cancelQuery();
    ++PollGeneration;
    cycle.PollReplyOwed = false;
}

void TZEMForm::StartLinkThread()
{
    if (!linkThread->running())
        linkThread->start([this] { PollIteration(); });
}

void TZEMForm::StopLinkThread()
{
    linkThread->stop();
    ++PollGeneration;
    cycle.PollReplyOwed = false;
}
