// The connect-time handshake: make sure the meter is a ZEM-4410 with recent enough firmware, put it
// in a known state, read its set-up and measuring list, and only then let the window unlock.
//
// It runs on the link thread in four steps. Each step's exchanges are plain protocol code that
// touches no widget; its answers come back to the window thread, which shows them and starts the
// next step. The window keeps answering throughout, shows which step runs, and can cancel between
// two steps.

#include "app/zemform.h"
#include "link/identity.h"
#include "link/link_thread.h"
#include "link/setup_record.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {
constexpr int kHandshakeSteps = 4;

const char *StepText(int step)
{
    static const char *const kTexts[kHandshakeSteps] = {
        " Connecting: identifying the meter ",
        " Connecting: reading the meter's set-up ",
        " Connecting: sending the measuring list ",
        " Connecting: reading the calibration record ",
    };
    return kTexts[step];
}

enum class Identified { Yes, Lost, WrongModel, WrongFirmware };
} // namespace

// Window thread: the transport is open.
void TZEMForm::BeginHandshake()
{
    ResetConnectionState();
    ui.ConnectionSettingMenu->menuAction()->setEnabled(false);
    Handshaking = true;
    HandshakeCancelRequested = false;
    ++HandshakeGeneration;
    ConnectProgress->setValue(0);
    ConnectProgress->show();
    ConnectCancelBtn->setEnabled(true);
    ConnectCancelBtn->show();
    // From here on the link thread owns the line: the handshake, polling, the idle tick's questions
    // and every exchange of the window go through it in order.
    StartLinkThread();
    HandshakeIdentify();
}

// Window thread: runs a step's exchanges on the link thread and its answer here, unless the
// handshake ended meanwhile (the link was lost) or was cancelled.
void TZEMForm::RunHandshakeStep(int step, std::function<void()> job, std::function<void()> answered)
{
    ConnectProgress->setValue(step);
    if (!HandshakeCancelRequested)
        setStatusText(QString::fromLatin1(StepText(step)));
    const unsigned generation = HandshakeGeneration;
    linkThread->submit(std::move(job), [this, generation, answered = std::move(answered)] {
        if (!Handshaking || generation != HandshakeGeneration)
            return;
        if (HandshakeCancelRequested) {
            GoOffLine();
            return;
        }
        answered();
    });
}

void TZEMForm::ConnectCancelBtnClick()
{
    if (!Handshaking || HandshakeCancelRequested)
        return;
    // The step under way finishes its exchange (a reply cut short would be read as the answer to
    // the next question); then the link is released.
    HandshakeCancelRequested = true;
    ConnectCancelBtn->setEnabled(false);
    setStatusText(QStringLiteral(" Connecting: cancelling "));
}

// Window thread: hides the progress and forgets answers still on their way.
void TZEMForm::EndHandshake()
{
    if (!Handshaking)
        return;
    Handshaking = false;
    ++HandshakeGeneration;
    ConnectProgress->hide();
    ConnectCancelBtn->hide();
}

void TZEMForm::HandshakeIdentify()
{
    struct Answers {
        Identified outcome = Identified::Lost;
        zem::IdentityReply fields;
    };
    auto answers = std::make_shared<Answers>();
    RunHandshakeStep(
        0,
        [this, answers] {
            // Link thread.
            link.RetryCount = 0;
            SendCommand(":INTEGRATE:STOP");
            SendCommand(":INTEGRATE:RESET");
            SendCommand("*CLS");
            SendCommand("*IDN?");
            SleepMs(1000);
            std::string reply = ReadResponse();
            while (reply.empty()) {
                if (link.RetryCount >= 3)
                    return;
                ++link.RetryCount;
                SendCommand("*CLS");
                SendCommand("*IDN?");
                reply = ReadResponse();
            }
            answers->fields = zem::ParseIdentity(reply);
            if (answers->fields.Model != zem::MeterModel) {
                answers->outcome = Identified::WrongModel;
                return;
            }
            link.RetryCount = 0;
            SendCommand(":COMMUNICATE:HEADER 0");
            SendCommand(":COMMUNICATE:VERBOSE 0");
            SendCommand(":SYSTem:FIRMware:DATE?");
            std::string date = ReadResponse();
            while (date.empty()) {
                if (link.RetryCount >= 3)
                    return;
                ++link.RetryCount;
                SendCommand(":SYSTem:FIRMware:DATE?");
                date = ReadResponse();
            }
            answers->outcome = zem::FirmwareAccepted(zem::FirmwareVersionNumber(answers->fields.Firmware),
                                                     zem::FirmwareDateNumber(date))
                                   ? Identified::Yes
                                   : Identified::WrongFirmware;
        },
        [this, answers] {
            switch (answers->outcome) {
            case Identified::Lost:
                ReportOffLine();
                return;
            case Identified::WrongModel:
                EndHandshake();
                ShowWarning(QStringLiteral("The Software for ZEM-4410 !"));
                GoOffLine();
                return;
            case Identified::WrongFirmware:
                EndHandshake();
                ShowWarning(QStringLiteral("The firmware version is wrong !"));
                GoOffLine();
                return;
            case Identified::Yes:
                break;
            }
            identity.InstrumentModel = answers->fields.Model;
            identity.InstrumentSerial = answers->fields.Serial;
            identity.FirmwareVersion = answers->fields.Firmware;
            HandshakeReadSetup();
        });
}

void TZEMForm::HandshakeReadSetup()
{
    struct Answers {
        std::optional<zem::SetupRecord> record;
        std::string lcd;
    };
    auto answers = std::make_shared<Answers>();
    RunHandshakeStep(
        1,
        [this, answers] {
            SendCommand(":DISPlAY:PAGE MEAS");
            SendCommand(":MEASURE:MHOLD OFF");
            SendCommand(":HOLD OFF");
            SendCommand(":INTEGRATE:STOP");
            SendCommand(":INTEGRATE:RESET");
            answers->record = AskSetupRecord();
            if (answers->record)
                answers->lcd = AskScreenState();
        },
        [this, answers] {
            if (!answers->record) {
                ReportOffLine();
                return;
            }
            ApplySetupRecord(*answers->record);
            ShowScreenState(answers->lcd);
            HandshakeSendList();
        });
}

void TZEMForm::HandshakeSendList()
{
    // The meter's numeric list is rebuilt whole: every slot is sent, changed or not. The list is
    // locked while connecting, so the link thread reads a table nothing changes under it.
    for (int row = 1; row <= list.ListItemCount; ++row)
        ReadListFunctions(row);
    BuildSlotTable();
    list.SentSlotFunc = list.SlotFunc;
    auto lost = std::make_shared<bool>(true);
    RunHandshakeStep(
        2,
        [this, lost] {
            SendSlotCount();
            if (link.RetryCount >= 3)
                return;
            link.FastSend = true;
            for (int slot = 1; slot <= list.SlotCount; ++slot)
                SendSlotItem(slot);
            link.FastSend = false;
            CheckSlotHeaders();
            *lost = link.RetryCount >= 3;
        },
        [this, lost] {
            if (*lost) {
                ReportOffLine();
                return;
            }
            HandshakeReadCalibration();
        });
}

void TZEMForm::HandshakeReadCalibration()
{
    struct Answers {
        std::optional<std::string> warning;
        bool lost = true;
    };
    auto answers = std::make_shared<Answers>();
    RunHandshakeStep(
        3,
        [this, answers] {
            ReadCalibrationRecord();
            if (link.RetryCount >= 3)
                return;
            answers->warning = AskWarning();
            answers->lost = link.RetryCount >= 3;
        },
        [this, answers] {
            if (answers->warning)
                ShowWarningCode(*answers->warning);
            if (answers->lost) {
                ReportOffLine();
                return;
            }
            FinishHandshake();
        });
}

void TZEMForm::FinishHandshake()
{
    ConnectProgress->setValue(kHandshakeSteps);
    EndHandshake();
    ShowIntegStatus();
    InitEnlargeBox(0);
    link.Connected = true;
    UnlockOnLinePanels();
    UpdateStatusBar();
    if (ui.ZEMPage->currentIndex() == PageTestReport)
        ReportMode = true;
}
