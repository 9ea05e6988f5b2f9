// What the data files share on the window's side: the meter set-up taken from and shown in a set of
// setting controls, the save and open dialogs with their name rules, and writing and reading a
// file whole.

#include "app/platform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"
#include "config/setting_table.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalBlocker>

using zem::RangeKind;
using namespace ranges_ui;

namespace {

// A data file is a few kilobytes; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Sets a control as a loaded file says, without running its handler.
void SetQuietly(QCheckBox *box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void SetQuietly(QLineEdit *edit, const std::string &text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(QString::fromStdString(text));
}

// The skipping panel is one for both sets of setting controls.
CheckGroup *ConfigGroup(TZEMForm &form, RangeKind kind)
{
    return kind == RangeKind::Volt ? form.skipUi.VoltRangeConfig : form.skipUi.CurrentRangeConfig;
}

// The range index of the selected range of a kind, whatever the list shows while skipping.
int SelectedRangeIndex(TZEMForm &form, const SettingControls &set, RangeKind kind)
{
    const int item = RangeGroup(set, kind)->itemIndex();
    return form.ranges.RangeSkipEnabled ? form.RangeIndexOfItem(kind, item) : item;
}

template <std::size_t N> std::array<bool, N> ConfigTicks(TZEMForm &form, RangeKind kind)
{
    std::array<bool, N> ticks{};
    CheckGroup *group = ConfigGroup(form, kind);
    for (std::size_t index = 0; index < N && static_cast<int>(index) < group->count(); ++index)
        ticks[index] = group->isChecked(static_cast<int>(index));
    return ticks;
}

// Ticks the ranges auto ranging may use as the file says; the ranges that cannot be skipped stay
// ticked. The flags follow the ticks as a user's ticking would set them.
template <std::size_t N> void ShowRangeConfig(TZEMForm &form, RangeKind kind, const std::array<bool, N> &ticks)
{
    CheckGroup *group = ConfigGroup(form, kind);
    int *on = kind == RangeKind::Volt ? form.ranges.VoltRangeOn.data() : form.ranges.CurrentRangeOn.data();
    for (std::size_t index = 0; index < N && static_cast<int>(index) < group->count(); ++index) {
        const bool ticked = ticks[index] || zem::IsFixedRange(kind, static_cast<int>(index));
        group->setChecked(static_cast<int>(index), ticked);
        on[index + 1] = ticked ? 1 : 0;
    }
}

} // namespace

zem::MeterSetup TZEMForm::MeterSetupOf(const SettingControls &s)
{
    zem::MeterSetup c;
    c.MeasureMode = s.MeasMode->itemIndex();
    c.CrestFactor = SelectedCrestFactor(s);
    c.VoltAuto = s.VoltAutoCheckBox->isChecked();
    c.VoltRange = SelectedRangeIndex(*this, s, RangeKind::Volt);
    c.CurrentAuto = s.CurrentAutoCheckBox->isChecked();
    c.CurrentRange = SelectedRangeIndex(*this, s, RangeKind::Current);
    c.SyncSource = s.SyncSourceSetup->itemIndex();
    c.Filter = s.FilterSetup->itemIndex();
    c.AutoZero = s.AutoZeroSetup->itemIndex();
    c.Harmonics = s.THDSetup->itemIndex();
    c.Average = s.AVGSetup->itemIndex();
    c.PtOn = s.PTCheck->isChecked();
    c.PtRatio = s.PTEdit->text().toStdString();
    c.CtOn = s.CTCheck->isChecked();
    c.CtRatio = s.CTEdit->text().toStdString();
    c.Lcd = s.ShowLCDScreen->itemIndex();
    c.DisplayPage = s.DisplayPage->currentIndex();
    c.MaxHold = s.MaxHold->itemIndex();
    c.RangeSkipping = s.VAConfigCheckBox->isChecked();
    c.VoltConfig = ConfigTicks<6>(*this, RangeKind::Volt);
    c.CurrentConfig = ConfigTicks<12>(*this, RangeKind::Current);
    return c;
}

void TZEMForm::ShowMeterSetup(SettingControls &s, const zem::MeterSetup &c)
{
    s.MeasMode->setItemIndex(c.MeasureMode);
    s.CFSetup->setItemIndex(c.CrestFactor);
    SetCrestFactor();
    SetQuietly(s.VoltAutoCheckBox, c.VoltAuto);
    LoadedVoltRange = c.VoltAuto ? std::nullopt : std::optional<int>(c.VoltRange);
    SetQuietly(s.CurrentAutoCheckBox, c.CurrentAuto);
    LoadedCurrentRange = c.CurrentAuto ? std::nullopt : std::optional<int>(c.CurrentRange);
    s.SyncSourceSetup->setItemIndex(c.SyncSource);
    s.FilterSetup->setItemIndex(c.Filter);
    s.AutoZeroSetup->setItemIndex(c.AutoZero);
    s.THDSetup->setItemIndex(c.Harmonics);
    s.AVGSetup->setItemIndex(c.Average);
    SetQuietly(s.PTCheck, c.PtOn);
    SetQuietly(s.PTEdit, c.PtRatio);
    SetQuietly(s.CTCheck, c.CtOn);
    SetQuietly(s.CTEdit, c.CtRatio);
    s.ShowLCDScreen->setItemIndex(c.Lcd);
    {
        const QSignalBlocker quiet(s.DisplayPage);
        s.DisplayPage->setCurrentIndex(c.DisplayPage);
    }
    s.MaxHold->setItemIndex(c.MaxHold);
    SetQuietly(s.VAConfigCheckBox, c.RangeSkipping);
    ShowRangeConfig(*this, RangeKind::Volt, c.VoltConfig);
    ShowRangeConfig(*this, RangeKind::Current, c.CurrentConfig);
}

zem::FileHead TZEMForm::DataFileHead(const std::string &path, const QDateTime &time) const
{
    return {time.toString(QStringLiteral("yyyy/MM/dd")).toStdString(),
            time.toString(QStringLiteral("HH:mm:ss")).toStdString(), path, SoftwareVersionText, ExeDateText};
}

bool TZEMForm::WriteDataFile(const std::string &path, std::string_view bytes)
{
    QSaveFile file(QString::fromStdString(path));
    for (int attempt = 0; attempt < 3 && !file.isOpen(); ++attempt)
        (void)file.open(QIODevice::WriteOnly);
    const bool written =
        file.isOpen()
        && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
        && file.commit();
    if (!written) {
        const QString why = file.errorString();
        file.cancelWriting();
        ShowWarning(QStringLiteral("File write Error !\n%1\n%2").arg(QString::fromStdString(path), why));
    }
    return written;
}

bool TZEMForm::RefuseDataFile(const std::string &path, const std::string &why)
{
    ShowWarning(
        QStringLiteral("File content Error !\n%1\n%2").arg(QString::fromStdString(path), QString::fromStdString(why)));
    return false;
}

std::optional<QByteArray> TZEMForm::ReadDataFile(const std::string &path, bool quietWhenUnopened)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (!quietWhenUnopened)
            RefuseDataFile(path, "the file cannot be opened");
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        RefuseDataFile(path, "the file is larger than 1 MB");
        return std::nullopt;
    }
    return file.read(kMaxFileBytes + 1);
}

std::optional<std::string> TZEMForm::AskSetupSaveName(const SetupSaveDialog &d)
{
    // A rejected entry is still waiting to be corrected: the click does nothing and it stays rejected.
    if (EntryRejected)
        return std::nullopt;
    for (void (TZEMForm::*exit)() : d.exits) {
        (this->*exit)();
        if (EntryRejected) {
            EntryRejected = false;
            return std::nullopt;
        }
    }
    // An empty ratio entry is never sent, but a set-up file holding one could not be applied: the
    // file would be refused when loaded. The user fills it in first.
    for (const auto &[kind, edit] : {std::pair{"PT", ActiveSet().PTEdit}, std::pair{"CT", ActiveSet().CTEdit}}) {
        if (!edit->text().trimmed().isEmpty())
            continue;
        ShowWarning(QString::fromStdString(zem::RatioRangeWarning(kind)));
        edit->setFocus();
        return std::nullopt;
    }
    const Platform::FileDialog dialog{d.title, QString::fromStdString(d.folder), QFileInfo(*d.lastName).fileName(),
                                      QStringLiteral("Text (*.txt)"), QStringLiteral("txt")};
    const QString chosen = platform_.saveFileName(isVisible() ? this : nullptr, dialog);
    const auto refuse = [&d]() -> std::optional<std::string> {
        d.panel->setFocus();
        return std::nullopt;
    };
    if (chosen.isEmpty())
        return refuse();
    *d.lastName = chosen;
    const std::string path = d.saveName(chosen.toStdString());
    // The name rule only lengthens the name; the file must stay in the folder the user chose.
    if (zem::FolderOf(path) != zem::FolderOf(chosen.toStdString())) {
        ShowWarning(QStringLiteral("File name format Error !"));
        return refuse();
    }
    // Only the file that will be written is asked about, and it is never deleted: the write replaces
    // it in one step, so a failed save leaves it as it was. The name the user chose, when the rule
    // changes it, is another file that the save leaves alone.
    if (QFileInfo::exists(QString::fromStdString(path))
        && !platform_.askOkCancel(isVisible() ? this : nullptr, WarningCaption,
                                  QStringLiteral("Overwrite the exists file !"), Platform::BoxIcon::Warning))
        return refuse();
    return path;
}

QString TZEMForm::AskDataFileName(const QString &title, const std::string &folder, bool (*isName)(std::string_view))
{
    const Platform::FileDialog dialog{title, QString::fromStdString(folder), QString(), QStringLiteral("Text (*.txt)"),
                                      QStringLiteral("txt")};
    const QString chosen = platform_.openFileName(isVisible() ? this : nullptr, dialog);
    if (chosen.isEmpty())
        return {};
    if (!isName(chosen.toStdString())) {
        ShowWarning(QStringLiteral("File name format Error !"));
        return {};
    }
    return chosen;
}
