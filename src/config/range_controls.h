#pragma once
// The range controls of one setting set and the range indicators of one status set, chosen by kind,
// for the window members that handle voltage and current alike.

#include "app/choice_groups.h"
#include "app/zemform.h"

#include <QCheckBox>
#include <QLabel>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace ranges_ui {

inline RadioGroup *RangeGroup(const SettingControls &set, zem::RangeKind kind)
{
    return kind == zem::RangeKind::Volt ? set.VoltRange : set.CurrentRange;
}

inline QCheckBox *AutoBox(const SettingControls &set, zem::RangeKind kind)
{
    return kind == zem::RangeKind::Volt ? set.VoltAutoCheckBox : set.CurrentAutoCheckBox;
}

inline QLabel *AutoLab(const StatusLabels &labels, zem::RangeKind kind)
{
    return kind == zem::RangeKind::Volt ? labels.VoltRangeAutoLab : labels.CurrentRangeAutoLab;
}

// The crest factor the range commands and replies are spelled for: the one chosen on the page of
// the set in use, which may be ahead of the meter's while its change is being sent.
inline int SelectedCrestFactor(const SettingControls &set)
{
    return set.CFSetup->itemIndex() == 1 ? 1 : 0;
}

inline QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::vector<std::string> Captions(const RadioGroup *group)
{
    std::vector<std::string> captions;
    for (const QString &item : group->items())
        captions.push_back(item.toStdString());
    return captions;
}

} // namespace ranges_ui
