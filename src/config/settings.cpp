// The meter's plain settings. A choice on the System Configuration page (or on its copy on the Test
// Report page) is sent at once and read back until the meter confirms it; what the meter is known
// to have is kept, so choosing it again sends nothing.

#include "app/choice_groups.h"
#include "app/platform.h"
#include "app/zemform.h"
#include "config/setting_table.h"
#include "measure/decode.h"
#include "measure/functions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

using zem::PlainSetting;

// A plain setting: sent when it differs from what the meter is known to have. The known value is
// taken over before sending, so a choice the meter never confirmed is not sent again until the
// set-up is read anew. True when the meter confirmed the choice.
bool SetAndVerify(TZEMForm &form, PlainSetting setting, int item, int &known, int firstReadWaitMs = 0)
{
    form.link.RetryCount = 0;
    if (item == known)
        return false;
    const std::string line = zem::SettingLine(setting, item);
    if (line.empty())
        return false; // nothing chosen: there is no argument to send
    known = item;
    return form.ExchangeSetting(
        line, zem::SettingQuery(setting), [&](const std::string &reply) { return zem::ConfirmsSetting(setting, item, reply); },
        firstReadWaitMs);
}

// Blanks and control characters around a reply are no part of it.
std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int CheckedItem(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

// The end of every page handler: a lost link is reported, otherwise the page panel takes the focus.
void FinishSetting(TZEMForm &form)
{
    if (form.link.RetryCount >= 3)
        form.ReportOffLine();
    else
        form.FocusSettingPanel();
}

QLineEdit *RatioEdit(TZEMForm &form, const std::string &kind)
{
    return kind == "PT" ? form.ActiveSet().PTEdit : form.ActiveSet().CTEdit;
}

// A ratio entry left (leaving) or confirmed with Enter. The entry of the active set is checked,
// whichever page raised the event.
void RatioEntry(TZEMForm &form, const std::string &kind, bool leaving)
{
    QLineEdit *edit = RatioEdit(form, kind);
    if (edit->text().isEmpty())
        return;
    const int value = zem::RatioThousandths(zem::FixDecimalComma(edit->text().toStdString(), form.LocaleUsesComma));
    if (!zem::RatioInRange(value)) {
        form.platform().showWarning(form.isVisible() ? &form : nullptr, form.WarningCaption,
                                    QString::fromStdString(zem::RatioRangeWarning(kind)));
        edit->setFocus();
        if (leaving)
            form.EntryRejected = true;
        return;
    }
    if (leaving)
        form.EntryRejected = false;
    form.SetScalingRatio(kind);
    if (form.link.RetryCount > 2)
        form.ReportOffLine();
    else if (!leaving)
        form.FocusSettingPanel(); // leaving the entry now finds the ratio known and sends nothing
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

bool TZEMForm::ExchangeSetting(const std::string &line, const std::string &query,
                               const std::function<bool(const std::string &)> &confirms, int firstReadWaitMs)
{
    SendCommand(line);
    SendCommand(query);
    if (firstReadWaitMs > 0)
        SleepMs(firstReadWaitMs);
    bool confirmed = confirms(ReadResponse());
    while (!confirmed && link.RetryCount < 3) {
        SendCommand(line);
        SendCommand(query);
        confirmed = confirms(ReadResponse());
        ++link.RetryCount;
    }
    SettleRetryCount(confirmed);
    return confirmed;
}

void TZEMForm::SetMeasureMode()
{
    const int item = ActiveSet().MeasMode->itemIndex();
    if (!SetAndVerify(*this, PlainSetting::MeasureMode, item, settings.KnownMode))
        return;
    settings.KnownModeRead = true;
    ShowMeasModeStatus(item);
    // The enlarged view offers Vdc and Idc or Vrms and Irms by the mode.
    FillEnlargeFunctions();
    RenameModeRows();
}

void TZEMForm::RenameModeRows()
{
    const int mode = MeasModeItem();
    for (int row = 1; row <= list.ListItemCount; ++row) {
        const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
        if (code == zem::VoltFunc || code == zem::CurrentFunc)
            SetListName(row, code);
    }
    // An enlarged box named after a voltage or current row takes the new name too.
    for (std::size_t box = 0; box < enlargeBoxes.size(); ++box) {
        QGroupBox *group = enlargeBoxes[box].box;
        const QString head = QStringLiteral("Item%1-").arg(box + 1);
        const QString name = group->title().mid(head.size());
        if (!group->title().startsWith(head))
            continue;
        for (const int code : {zem::VoltFunc, zem::CurrentFunc})
            for (const int other : {zem::DcMeasMode, zem::StartMeasMode})
                if (name == QString::fromStdString(std::string(zem::ListName(code, other))))
                    group->setTitle(head + QString::fromStdString(std::string(zem::ListName(code, mode))));
    }
}

void TZEMForm::SetSyncSource()
{
    (void)SetAndVerify(*this, PlainSetting::SyncSource, ActiveSet().SyncSourceSetup->itemIndex(), settings.KnownSync);
}

void TZEMForm::SetFilter()
{
    const int item = ActiveSet().FilterSetup->itemIndex();
    if (SetAndVerify(*this, PlainSetting::Filter, item, settings.KnownFilter))
        ShowFilterStatus(item == 0);
}

void TZEMForm::SetAutoZero()
{
    (void)SetAndVerify(*this, PlainSetting::AutoZero, ActiveSet().AutoZeroSetup->itemIndex(), settings.KnownAutoZero);
}

void TZEMForm::SetCrestFactor()
{
    const int item = ActiveSet().CFSetup->itemIndex();
    const bool confirmed = SetAndVerify(*this, PlainSetting::CrestFactor, item, settings.KnownCrestFactor);
    CrestFactorUnconfirmed = link.RetryCount >= 3;
    if (!confirmed)
        return;
    ShowCrestFactorStatus(item);
    // The ranges are other ones under the other crest factor: every range list is rebuilt, and the
    // meter's ranges, which keep their place in the table, are named by their new values.
    RefillRangeConfigGroups();
    RebuildRangeLists();
    for (zem::RangeKind kind : {zem::RangeKind::Volt, zem::RangeKind::Current}) {
        ShowTableRangeIndicator(kind, item, kind == zem::RangeKind::Volt ? VoltRangeIndex : CurrentRangeIndex);
        SetWaveScale(kind);
    }
}

void TZEMForm::SetHarmonicsThd()
{
    const int item = ActiveSet().THDSetup->itemIndex();
    if (!SetAndVerify(*this, PlainSetting::Harmonics, item, settings.KnownThd))
        return;
    cycle.HarmonicsOff = item == zem::kHarmonicsOffItem;
    // The meter computes no harmonics over a single period: averaging 1 becomes 2 on the page, and
    // the meter is told, so that it averages what the page and a saved file say.
    RadioGroup *average = ActiveSet().AVGSetup;
    if (item != zem::kHarmonicsOffItem && average->itemIndex() == zem::kAverageOneItem) {
        average->setItemIndex(zem::kAverageTwoItem);
        SetAveraging();
    }
}

void TZEMForm::SetAveraging()
{
    link.RetryCount = 0;
    RadioGroup *average = ActiveSet().AVGSetup;
    const int item = average->itemIndex();
    // With harmonics on the page offers no averaging of 1: the "2" it shows instead is what is sent.
    const bool harmonics = ActiveSet().THDSetup->itemIndex() != zem::kHarmonicsOffItem;
    const int sent = harmonics && item == zem::kAverageOneItem ? zem::kAverageTwoItem : item;
    if (sent != item)
        average->setItemIndex(sent);
    if (SetAndVerify(*this, PlainSetting::Averaging, sent, settings.KnownAverage))
        ShowAverageStatus(sent);
}

void TZEMForm::SetMaxHold()
{
    const int item = ActiveSet().MaxHold->itemIndex();
    if (SetAndVerify(*this, PlainSetting::MaxHold, item, settings.KnownMaxHold))
        ShowMaxHoldStatus(item == 0);
}

void TZEMForm::SetLcdDisplay()
{
    (void)SetAndVerify(*this, PlainSetting::Lcd, ActiveSet().ShowLCDScreen->itemIndex(), settings.KnownLcd);
}

void TZEMForm::SetDisplayPage()
{
    // The meter needs a moment to switch its screen before it answers which page it shows.
    (void)SetAndVerify(*this, PlainSetting::DisplayPage, ActiveSet().DisplayPage->currentIndex(),
                       settings.KnownDisplayPage, 100);
}

void TZEMForm::SetScalingState(const std::string &kind)
{
    const bool pt = kind == "PT";
    const int item = CheckedItem(pt ? ActiveSet().PTCheck : ActiveSet().CTCheck);
    if (SetAndVerify(*this, pt ? PlainSetting::PtState : PlainSetting::CtState, item,
                     pt ? settings.KnownPtState : settings.KnownCtState))
        ShowScalingStatus(kind, item == 1);
}

void TZEMForm::SetScalingRatio(const std::string &kind)
{
    link.RetryCount = 0;
    const bool pt = kind == "PT";
    const std::string command = pt ? ":SCALING:PT:RATIO" : ":SCALING:CT:RATIO";
    const std::string argument = zem::FixDecimalComma(RatioEdit(*this, kind)->text().toStdString(), LocaleUsesComma);
    const int wanted = zem::RatioThousandths(argument);
    int &known = pt ? settings.KnownPtRatio : settings.KnownCtRatio;
    if (wanted == known)
        return;
    const bool confirmed = ExchangeSetting(command + ' ' + argument, command + '?', [&](const std::string &reply) {
        const std::string number = Trimmed(reply);
        return (zem::CheckNumberText(2, number) ? zem::RatioThousandths(number) : 0) == wanted;
    });
    // Known only once confirmed: a ratio the meter did not take is sent again on the next try.
    if (confirmed)
        known = wanted;
}

void TZEMForm::FocusSettingPanel()
{
    ActiveSet().Panel->setFocus();
}

void TZEMForm::MeasModeClick()
{
    SetMeasureMode();
    FinishSetting(*this);
}

void TZEMForm::SyncSourceSetupClick()
{
    SetSyncSource();
    FinishSetting(*this);
}

void TZEMForm::FilterSetupClick()
{
    SetFilter();
    FinishSetting(*this);
}

void TZEMForm::AutoZeroSetupClick()
{
    SetAutoZero();
    FinishSetting(*this);
}

void TZEMForm::CFSetupClick()
{
    SetCrestFactor();
    FinishSetting(*this);
}

void TZEMForm::THDSetupClick()
{
    SetHarmonicsThd();
    FinishSetting(*this);
}

void TZEMForm::AVGSetupClick()
{
    SetAveraging();
    FinishSetting(*this);
}

void TZEMForm::MaxHoldClick()
{
    SetMaxHold();
    FinishSetting(*this);
}

void TZEMForm::PTCheckClick()
{
    SetScalingState("PT");
    FinishSetting(*this);
}

void TZEMForm::CTCheckClick()
{
    SetScalingState("CT");
    FinishSetting(*this);
}

void TZEMForm::ShowLCDScreenClick()
{
    SetLcdDisplay();
    FinishSetting(*this);
}

void TZEMForm::DisplayPageChange()
{
    SetDisplayPage();
    FinishSetting(*this);
}

void TZEMForm::PTEditExit()
{
    RatioEntry(*this, "PT", true);
}

void TZEMForm::CTEditExit()
{
    RatioEntry(*this, "CT", true);
}

bool TZEMForm::PTEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    RatioEntry(*this, "PT", false);
    return true;
}

bool TZEMForm::CTEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    RatioEntry(*this, "CT", false);
    return true;
}
