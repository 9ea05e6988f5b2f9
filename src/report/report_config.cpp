// The report configuration of the standby power test: the configuration grids and the limit table,
// their editing, the test method and stop time, and the default texts of a new report.

#include "app/choice_groups.h"
#include "app/form_hook.h"
#include "app/platform.h"
#include "app/zemform.h"
#include "report/ansi_text.h"
#include "report/report_config_file.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <utility>

namespace {

// Rows of the two configuration grids. build reads one label and one flag per grid row, so neither
// grid may have more rows than these.
constexpr int kConfigRows = 22;
constexpr int kConfig1Rows = 9;

constexpr std::array<const char *, kConfigRows> kConfigLabels{
    "Customer",
    "Name:",
    "Address:",
    "",
    "",
    "Unit Under Test",
    "Manufacturer:",
    "Description:",
    "Model:",
    "Serial Number:",
    "Rated Voltage:",
    "Rated Frequency:",
    "Documentation ref:",
    "",
    "Test Conditions",
    "Time of Test: ",
    "Test Voltage: ",
    "Test Frequency:",
    "Voltage Distortion:",
    "Voltage Crest Factor:",
    "Temperature: ",
    "Humidity: ",
};
// One flag per row of TestReportConfigGrid. True lets that row's value cell, column 1, take
// typing; heading and blank rows stay read-only.
constexpr std::array<bool, kConfigRows> kConfigEditable{false, true, true, true, false, false, true,  true,
                                                        true,  true, true, true, true,  false, false, true,
                                                        true,  true, true, true, true,  true};

constexpr std::array<const char *, kConfig1Rows> kConfig1Labels{
    "Issuer", "Name:", "Address:", "", "Date of issue:", "Test Method:", "", "Test Officer", "Full Name:",
};
// The issuer's second address line comes from defaults and files only; the method row follows the
// method group.
constexpr std::array<bool, kConfig1Rows> kConfig1Editable{false, true, true, false, true, false, false, false, true};

// Headings of the limit grid's six columns, written to its row 0.
constexpr std::array<const char *, 6> kLimitHeader{"Item", "Function", "Max.Limit", "unit", "Min.Limit", "unit"};

const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// The default temperature text, "23 °C ±3 °C", as the report files hold it.
constexpr std::string_view kDefaultTemperature = "\x32\x33\xA2\x58\x43\x20\xA1\xD3\x33\xA2\x58\x43";

// Reads exactly the view's bytes as UTF-8, so no terminating null is needed.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Label cells: a coloured background where the heading or label has one; black text throughout.
void PaintLabel(QTableWidgetItem *item, const QColor &background)
{
    // A default-constructed QColor is invalid and leaves the cell's own background.
    if (background.isValid())
        item->setBackground(background);
    item->setForeground(Qt::black);
}

// The limit grid's editors: a short number field for the limits, a fixed list of the row's units for
// the unit columns. Only the user's choices reach the window; filling an editor from code does not.
class LimitGridDelegate : public QStyledItemDelegate {
public:
    LimitGridDelegate(TZEMForm &form, QObject *parent) : QStyledItemDelegate(parent), form_(form) {}

    // Returning nullptr for a cell that ReportLimitCellEditable refuses opens no editor at all.
    // Unit columns 3 and 5 get a list of the row's units from LimitUnitChoices. Value columns 2
    // and 4 get a line edit of at most 6 characters.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        if (!form_.ReportLimitCellEditable(row, column))
            return nullptr;
        if (column == 3 || column == 5) {
            auto *combo = new QComboBox(parent);
            combo->setAccessibleName(QStringLiteral("unit"));
            for (std::string_view unit : zem::LimitUnitChoices(row))
                combo->addItem(Q(unit));
            // A unit acts only when the choice changes: re-picking the unit shown keeps the limit.
            connect(combo, &QComboBox::currentIndexChanged, combo, [this, combo, row, column](int item) {
                // Index -1, nothing selected, is ignored.
                if (item >= 0)
                    form_.ReportLimitGridComboChange(row, column, combo->itemText(item));
            });
            return combo;
        }
        auto *edit = new QLineEdit(parent);
        edit->setAccessibleName(column == 2 ? QStringLiteral("Max.Limit") : QStringLiteral("Min.Limit"));
        edit->setMaxLength(6);
        // The pattern takes an optional minus, digits and one point or comma, so partial entries
        // such as "-" or "1," can be typed on the way to a number.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*[.,]?[0-9]*")), edit));
        // Every keystroke marks this row's side as pending, so NormalizeLimitEntry later knows
        // which value to tidy.
        connect(edit, &QLineEdit::textEdited, edit,
                [this, row, column] { form_.ReportLimitGridSetEditText(row, column); });
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = dynamic_cast<QComboBox *>(editor)) {
            // The blocker keeps currentIndexChanged quiet while the shown unit is selected;
            // findText gives -1 for a unit not in the list, which leaves nothing selected.
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(combo->findText(index.data().toString()));
        } else if (auto *edit = dynamic_cast<QLineEdit *>(editor)) {
            // A loaded limit may be longer than a typed one; the field shows it whole.
            const QString text = index.data().toString();
            // A loaded "123.4567" widens the field to 8 characters.
            edit->setMaxLength(std::max<int>(6, static_cast<int>(text.size())));
            edit->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // A unit is written when it is chosen; a typed limit is taken when its editor closes, by Enter
        // or by leaving the cell, and rewritten at once. A cell merely entered and left keeps its value.
        if (auto *edit = dynamic_cast<QLineEdit *>(editor); edit && edit->text() != index.data().toString()) {
            // SetReportCell blocks the grid's signals, so this write does not come back through
            // ReportLimitGridItemChanged; the model argument is not used.
            form_.SetReportCell(form_.testReport.ReportLimitGrid, index.row(), index.column(), edit->text());
            form_.ReportLimitGridExit(index.row(), index.column());
        }
    }

private:
    TZEMForm &form_;
};

// Key and focus events of the stop-time fields.
class StopTimeHook : public FormEventHook {
public:
    // Edits are kept in the order hours, minutes, seconds; an edit's index here is the field
    // number passed to CheckReportStopEdit.
    StopTimeHook(TZEMForm &form, std::array<QLineEdit *, 3> edits) : FormEventHook(form), edits_(edits)
    {
        for (QLineEdit *edit : edits_)
            edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        for (int field = 0; field < 3; ++field) {
            QLineEdit *edit = edits_[static_cast<std::size_t>(field)];
            if (watched != edit)
                continue;
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    form_.CheckReportStopEdit(field, false);
                    // The Enter key is consumed and reaches the edit no further.
                    return true;
                }
            } else if (event->type() == QEvent::FocusOut) {
                // Neither a box the window opens nor the page being locked is the user leaving it.
                const auto reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && edit->isEnabled())
                    form_.CheckReportStopEdit(field, true);
            }
        }
        // Every other event passes on to the edits as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::array<QLineEdit *, 3> edits_;
};

} // namespace

// The reference instrument of the report header; written again once the meter has named itself.
void TZEMForm::WriteReferenceInstrument()
{
    // Rows 9 to 14, column 3, of all three grids get two fixed texts, then the instrument's model,
    // serial number and firmware version, then the software version.
    const std::pair<int, std::string> reference[] = {
        {9, "Valmora Instrument"},       {10, "Power Analyzer"},         {11, identity.InstrumentModel},
        {12, identity.InstrumentSerial}, {13, identity.FirmwareVersion}, {14, SoftwareVersionText},
    };
    for (const auto &[row, text] : reference)
        for (QTableWidget *grid :
             {testReport.TestReportTempGrid, testReport.ReportResultConfigGrid, testReport.ReportResultConfigGrid1})
            SetReportCell(grid, row, 3, QString::fromStdString(text));
}

void TZEMForm::SetReportCell(QTableWidget *grid, int row, int column, const QString &text)
{
    // With the grid's signals blocked no itemChanged is sent, so ReportLimitGridItemChanged only
    // ever sees writes made elsewhere.
    const QSignalBlocker quiet(grid);
    QTableWidgetItem *item = grid->item(row, column);
    // A missing item is created centred and not editable; an existing item keeps its flags, so
    // this call never changes whether a cell takes typing.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // What the program itself wrote: a write from outside that is refused goes back to it.
    item->setData(Qt::UserRole, text);
}

QString TZEMForm::ReportCell(const QTableWidget *grid, int row, int column) const
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell with no item reads as empty.
    return item != nullptr ? item->text() : QString();
}

void TZEMForm::BuildReportGrids()
{
    Ui::TestReportForm &t = testReport;
    // Every cell exists from the start, centred; only the value cells the user fills take typing.
    const auto build = [this](QTableWidget *grid, std::span<const char *const> labels, std::span<const bool> editable) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                SetReportCell(grid, row, column,
                              column == 0 ? QString::fromLatin1(labels[static_cast<std::size_t>(row)]) : QString());
                if (column == 1 && editable[static_cast<std::size_t>(row)])
                    grid->item(row, column)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
        }
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->setColumnWidth(0, 150);
        grid->horizontalHeader()->setStretchLastSection(true);
    };
    build(t.TestReportConfigGrid, kConfigLabels, kConfigEditable);
    build(t.TestReportConfig1Grid, kConfig1Labels, kConfig1Editable);
    for (int row = 0; row < kConfigRows; ++row) {
        // Rows 0, 5 and 14 are headings in aqua, rows 4 and 13 are uncoloured spacers, and every
        // other label is money green.
        const bool heading = row == 0 || row == 5 || row == 14;
        const bool blank = row == 4 || row == 13;
        PaintLabel(t.TestReportConfigGrid->item(row, 0), heading ? kAqua : blank ? QColor() : kMoneyGreen);
    }
    for (int row = 0; row < kConfig1Rows; ++row) {
        const bool heading = row == 0 || row == 7;
        // In the issuer grid, rows 0 and 7 are headings and row 6 is the uncoloured spacer.
        PaintLabel(t.TestReportConfig1Grid->item(row, 0), heading ? kAqua : row == 6 ? QColor() : kMoneyGreen);
    }

    QTableWidget *limits = t.ReportLimitGrid;
    limits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    limits->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < limits->columnCount(); ++column) {
        SetReportCell(limits, 0, column, QString::fromLatin1(kLimitHeader[static_cast<std::size_t>(column)]));
        PaintLabel(limits->item(0, column), kMoneyGreen);
    }
    // Each limit row gets its number and item name, "0.0000" in value columns 2 and 4, and the
    // row's starting unit in unit columns 3 and 5.
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        SetReportCell(limits, row, 0, QString::number(row));
        SetReportCell(limits, row, 1, Q(zem::LimitItemName(row)));
        for (int column = 2; column <= 5; ++column)
            SetReportCell(limits, row, column,
                          column % 2 == 0 ? QStringLiteral("0.0000") : Q(zem::LimitStartUnit(row)));
    }
    for (const auto &[column, width] :
         {std::pair{0, 40}, std::pair{1, 140}, std::pair{2, 70}, std::pair{3, 50}, std::pair{4, 70}, std::pair{5, 50}})
        limits->setColumnWidth(column, width);
    // The delegate is parented to the grid and goes with it.
    limits->setItemDelegate(new LimitGridDelegate(*this, limits));
    // Sets which limit cells take typing from the units just written.
    RefreshReportLimitCells();

    t.TestReportMethodGroup->setItems({QStringLiteral("Average"), QStringLiteral("Sampling")});
    t.TestReportMethodGroup->setItemIndex(0);
    for (QPushButton *button :
         {t.TestReportConfigDefaultBtn, t.TestReportConfigNewBtn, t.TestReportConfigLoadBtn, t.TestReportConfigSaveBtn})
        button->setAccessibleName(button->text());
    // Four decimals, as in the "0.0000" written above; NormalizeLimitEntry replaces this with the
    // decimals of each entry.
    LimitDisplayDecimals = 4;
    report.LimitEditPending = {};
    report.LimitEditRow = 0;

    BuildResultGrids();
}

void TZEMForm::FillReportDefaults()
{
    Ui::TestReportForm &t = testReport;
    // One clock reading serves the report number, the time of test and the date of issue, so all
    // three agree.
    const QDateTime now = platform_.currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd-HH:mm:ss"));
    const QString date = now.toString(QStringLiteral("yyyy/MM/dd"));
    {
        const QSignalBlocker quiet(t.TestReportNoEdit);
        // The report number is "Temp-" followed by the 14 digits of the year down to the second.
        t.TestReportNoEdit->setText(QStringLiteral("Temp-") + now.toString(QStringLiteral("yyyyMMddHHmmss")));
    }
    t.TestReportMethodGroup->setItemIndex(0);
    // Average with a 0:20:0 stop time, the same pair TestReportMethodGroupClick sets when Average
    // is chosen.
    report.ReportMethod = 0;
    for (const auto &[edit, text] : {std::pair{t.ReportStopHHEdit, "0"}, std::pair{t.ReportStopMMEdit, "20"},
                                     std::pair{t.ReportStopSSEdit, "0"}}) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromLatin1(text));
    }

    // The default is kept as report-file bytes and goes through DecodeReportText like any text
    // read from a file.
    const QString temperature = Q(zem::DecodeReportText(kDefaultTemperature));
    // Rows 3 and 12 are emptied; rows not listed keep their value cells as they were.
    const std::pair<int, QString> config[] = {
        {1, QStringLiteral("Durevided Edar Ad")},
        {2, QStringLiteral("Taipei,Taiwan")},
        {3, QString()},
        {6, QStringLiteral("Temp")},
        {7, QStringLiteral("Temp USB Charger")},
        {8, QStringLiteral("Temp-USB")},
        {9, QStringLiteral("Temp-0001")},
        {10, QStringLiteral("100-240V")},
        {11, QStringLiteral("50/60Hz")},
        {12, QString()},
        {15, stamp},
        {16, QStringLiteral("230V")},
        {17, QStringLiteral("60Hz")},
        {18, QStringLiteral("< 2% THC")},
        {19, QStringLiteral("1.39 < Vcf < 1.49")},
        {20, temperature},
        {21, QStringLiteral("< 75%")},
    };
    for (const auto &[row, text] : config)
        SetReportCell(t.TestReportConfigGrid, row, 1, text);
    const std::pair<int, QString> config1[] = {
        {1, QStringLiteral("Rulo")},    {2, QStringLiteral("Taipei,Taiwan")}, {3, QString()}, {4, date},
        {5, QStringLiteral("Average")}, {8, QStringLiteral("Rulo")},
    };
    for (const auto &[row, text] : config1)
        SetReportCell(t.TestReportConfig1Grid, row, 1, text);

    // The reference rows are rewritten with whatever the meter has reported so far.
    WriteReferenceInstrument();

    QTableWidget *limits = t.ReportLimitGrid;
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        for (int column = 2; column <= 5; ++column)
            SetReportCell(limits, row, column,
                          column % 2 == 0 ? QStringLiteral("0.0000") : Q(zem::LimitStartUnit(row)));
    }
    // The units are back at their starting values, so which value cells take typing is set again.
    RefreshReportLimitCells();
}

void TZEMForm::ClearReportConfig()
{
    Ui::TestReportForm &t = testReport;
    // Empties the report number, the stop time, column 1 of every row of both grids and every
    // limit value and unit; labels and limit row names stay.
    for (QLineEdit *edit : {t.TestReportNoEdit, t.ReportStopHHEdit, t.ReportStopMMEdit, t.ReportStopSSEdit}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    for (QTableWidget *grid : {t.TestReportConfigGrid, t.TestReportConfig1Grid})
        for (int row = 0; row < grid->rowCount(); ++row)
            SetReportCell(grid, row, 1, QString());
    for (int row = 1; row <= zem::kLimitRows; ++row)
        for (int column = 2; column <= 5; ++column)
            SetReportCell(t.ReportLimitGrid, row, column, QString());
}

void TZEMForm::EnableReportConfigButtons(bool enabled)
{
    Ui::TestReportForm &t = testReport;
    // The New button is not among these and keeps its state.
    for (QPushButton *button : {t.TestReportConfigDefaultBtn, t.TestReportConfigLoadBtn, t.TestReportConfigSaveBtn})
        button->setEnabled(enabled);
}

bool TZEMForm::ReportLimitCellEditable(int row, int column) const
{
    // Only rows 1 to kLimitRows; the header row 0 is never editable.
    if (row < 1 || row > zem::kLimitRows)
        return false;
    const QTableWidget *limits = testReport.ReportLimitGrid;
    // A value cell takes typing unless its unit cell to the right reads kNoLimit; unit cells
    // always take it, and the number and name columns never do.
    if (column == 2 || column == 4)
        return ReportCell(limits, row, column + 1) != Q(zem::kNoLimit);
    return column == 3 || column == 5;
}

void TZEMForm::RefreshReportLimitCells()
{
    QTableWidget *limits = testReport.ReportLimitGrid;
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        for (int column = 0; column < limits->columnCount(); ++column) {
            QTableWidgetItem *item = limits->item(row, column);
            if (item == nullptr)
                continue;
            const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Flags are rewritten on every call, so a value cell becomes editable again once its
            // unit leaves kNoLimit.
            item->setFlags(ReportLimitCellEditable(row, column) ? base | Qt::ItemIsEditable : base);
        }
    }
}

void TZEMForm::ReportLimitGridComboChange(int row, int column, const QString &unit)
{
    if (column != 3 && column != 5)
        return;
    QTableWidget *limits = testReport.ReportLimitGrid;
    if (ReportCell(limits, row, column) == unit)
        return; // the unit shown again: the limit stays
    SetReportCell(limits, row, column, unit);
    // A new unit resets the limit, to "0.0000" or to the kNoLimit text itself when that is the
    // choice; the refresh below then locks that value cell.
    SetReportCell(limits, row, column - 1, unit == Q(zem::kNoLimit) ? unit : QStringLiteral("0.0000"));
    RefreshReportLimitCells();
    // Leaving the grid closes the list.
    testReport.TestReportConfigTestReportPanel->setFocus();
}

void TZEMForm::ReportLimitGridItemChanged(QTableWidgetItem *item)
{
    // Only a write from outside the program's own routines comes here (an assistive technology sets
    // a cell's value directly): it takes the same path as the editors, or is refused.
    if (item == nullptr)
        return;
    QTableWidget *limits = testReport.ReportLimitGrid;
    const int row = item->row();
    const int column = item->column();
    // UserRole holds the last text the program wrote, stored by SetReportCell.
    const QString before = item->data(Qt::UserRole).toString();
    const QString written = item->text();
    // Nothing is accepted while measuring or while the report panel is disabled.
    const bool locked = cycle.Measuring || !testReport.TestReportConfigTestReportPanel->isEnabled();
    // The cell is put back first, so a refused write leaves no trace; an accepted one is written
    // again below.
    SetReportCell(limits, row, column, before);
    if (locked || written == before || !ReportLimitCellEditable(row, column))
        return;
    if (column == 3 || column == 5) {
        const std::string unit = written.toStdString();
        // A unit is taken only if it matches one of this row's choices exactly.
        for (std::string_view choice : zem::LimitUnitChoices(row))
            if (choice == unit)
                ReportLimitGridComboChange(row, column, written);
        return;
    }
    // A value that is no number is refused rather than taken for 0.
    if (!written.trimmed().isEmpty()
        && !zem::NumberValue(zem::FixDecimalComma(written.toStdString(), true)).has_value())
        return;
    // An empty value passes the check above and goes to NormalizeLimitEntry like any typed value.
    SetReportCell(limits, row, column, written);
    // LimitEditPending holds the maximum side first and the minimum side second; column 2 sets the
    // first and column 4 the second.
    report.LimitEditPending = {column == 2, column == 4};
    report.LimitEditRow = row;
    NormalizeLimitEntry();
}

void TZEMForm::ReportLimitGridSetEditText(int row, int column)
{
    if (column != 2 && column != 4)
        return;
    report.LimitEditPending = {column == 2, column == 4};
    report.LimitEditRow = row;
}

void TZEMForm::ReportLimitGridExit(int row, int column)
{
    // Entering a value counts as typing it, even when it was left as it was.
    ReportLimitGridSetEditText(row, column);
    // A unit column leaves nothing pending, so the call below does nothing.
    if (column != 2 && column != 4)
        report.LimitEditPending = {};
    NormalizeLimitEntry();
}

void TZEMForm::ReportLimitGridClick()
{
    // A click in the grid tidies any value still pending, such as one typed but never closed.
    NormalizeLimitEntry();
}

void TZEMForm::NormalizeLimitEntry()
{
    // If both sides are pending, the maximum is handled first.
    const int side = report.LimitEditPending[0] ? 0 : report.LimitEditPending[1] ? 1 : -1;
    if (side < 0)
        return;
    const int row = report.LimitEditRow;
    QTableWidget *limits = testReport.ReportLimitGrid;
    const int valueColumn = side == 0 ? 2 : 4;
    // A row out of range, or a value cell locked by kNoLimit, is not rewritten, but its pending
    // flag is still cleared.
    if (row >= 1 && row <= zem::kLimitRows && ReportLimitCellEditable(row, valueColumn)) {
        const zem::LimitEntry entry =
            zem::NormalizeLimitEntry(ReportCell(limits, row, valueColumn).toStdString(),
                                     ReportCell(limits, row, valueColumn + 1).toStdString(), row, LimitDisplayDecimals);
        // The decimals returned are kept for formatting the next entry.
        LimitDisplayDecimals = entry.decimals;
        SetReportCell(limits, row, valueColumn, Q(entry.value));
        SetReportCell(limits, row, valueColumn + 1, Q(entry.unit));
    }
    // Only the handled side's flag is cleared; the row is reset either way.
    report.LimitEditPending[static_cast<std::size_t>(side)] = false;
    report.LimitEditRow = 0;
}

void TZEMForm::TestReportMethodGroupClick()
{
    Ui::TestReportForm &t = testReport;
    // Item 1 is Sampling, method 1; any other index counts as Average, method 0.
    const bool sampling = t.TestReportMethodGroup->itemIndex() == 1;
    report.ReportMethod = sampling ? 1 : 0;
    // The issuer grid's method row is written only here, as kConfig1Editable marks it read-only.
    SetReportCell(t.TestReportConfig1Grid, 5, 1, sampling ? QStringLiteral("Sampling") : QStringLiteral("Average"));
    // Sampling settles sooner than averaging: its test is shorter.
    for (const auto &[edit, text] :
         {std::pair{t.ReportStopHHEdit, "0"}, std::pair{t.ReportStopMMEdit, sampling ? "15" : "20"},
          std::pair{t.ReportStopSSEdit, "0"}}) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromLatin1(text));
    }
}

bool TZEMForm::CheckReportStopEdit(int field, bool leaving)
{
    Ui::TestReportForm &t = testReport;
    const std::array<QLineEdit *, 3> edits{t.ReportStopHHEdit, t.ReportStopMMEdit, t.ReportStopSSEdit};
    const std::array<zem::StopField, 3> fields{zem::StopField::Hours, zem::StopField::Minutes, zem::StopField::Seconds};
    QLineEdit *edit = edits[static_cast<std::size_t>(field)];
    // An empty warning from StopFieldWarning means the field is accepted.
    const std::string warning =
        zem::StopFieldWarning(fields[static_cast<std::size_t>(field)], edit->text().toStdString());
    if (!warning.empty()) {
        ShowWarning(Q(warning));
        // Focus goes back to the refused field so it is corrected before moving on.
        edit->setFocus();
        // EntryRejected records refusals only on leaving a field; Enter never sets it.
        if (leaving)
            EntryRejected = true;
        return false;
    }
    if (leaving)
        EntryRejected = false;
    else
        t.ReportStopTimeGroup->setFocus();
    return true;
}

// These three run the leaving check for hours (0), minutes (1) and seconds (2).
void TZEMForm::ReportStopHHEditExit()
{
    CheckReportStopEdit(0, true);
}

void TZEMForm::ReportStopMMEditExit()
{
    CheckReportStopEdit(1, true);
}

void TZEMForm::ReportStopSSEditExit()
{
    CheckReportStopEdit(2, true);
}

void TZEMForm::TestReportConfigPageChange(int index)
{
    // Nothing happens while not connected, not even the cancel at the end.
    if (!link.Connected)
        return;
    Ui::TestReportForm &t = testReport;
    // On the system tab the range warning timer stops while idle. On any other tab it restarts if
    // stopped, with its suspension cleared. While measuring, the timer is left alone.
    if (index == t.TestReportConfigPage->indexOf(t.TestReportConfigSystemTab)) {
        if (!cycle.Measuring) {
            WarnRangeTimer->stop();
            t.TestReportConfigSysPanel->setFocus();
        }
    } else if (!cycle.Measuring) {
        if (!WarnRangeTimer->isActive()) {
            WarnTimerSuspended = false;
            WarnRangeTimer->start();
        }
        t.TestReportConfigTestReportPanel->setFocus();
    }
    // Any range settle under way for reportSet is cancelled on every tab change.
    CancelRangeSettle(reportSet);
}

void TZEMForm::TestReportPageChange(int index)
{
    if (!link.Connected)
        return;
    Ui::TestReportForm &t = testReport;
    // The measurement result tab restarts the warning timer when idle; other tabs stop it only
    // when the configuration page is showing the system tab.
    if (index == t.TestReportPage->indexOf(t.TestReportMeasureResultTab)) {
        if (!cycle.Measuring && !WarnRangeTimer->isActive()) {
            WarnTimerSuspended = false;
            WarnRangeTimer->start();
        }
        t.TestReportGroupBox1->setFocus();
    } else {
        if (t.TestReportConfigPage->currentIndex() == t.TestReportConfigPage->indexOf(t.TestReportConfigSystemTab))
            WarnRangeTimer->stop();
        if (index == t.TestReportPage->indexOf(t.TestReportConfigurationTab))
            t.TestReportConfigTestReportPanel->setFocus();
    }
    CancelRangeSettle(reportSet);
}

void TZEMForm::WireReportConfigHandlers()
{
    Ui::TestReportForm &t = testReport;
    // Must run only once: each call adds another set of connections and another stop-time hook,
    // and every handler would then run once per set.
    connect(t.TestReportConfigDefaultBtn, &QPushButton::clicked, this, [this] { TestReportConfigDefaultBtnClick(); });
    connect(t.TestReportConfigNewBtn, &QPushButton::clicked, this, [this] { TestReportConfigNewBtnClick(); });
    connect(t.TestReportConfigLoadBtn, &QPushButton::clicked, this, [this] { TestReportConfigLoadBtnClick(); });
    connect(t.TestReportConfigSaveBtn, &QPushButton::clicked, this, [this] { TestReportConfigSaveBtnClick(); });
    connect(t.TestReportMethodGroup, &RadioGroup::itemClicked, this, [this] { TestReportMethodGroupClick(); });
    // cellClicked tidies a pending limit; itemChanged sees only writes made outside SetReportCell.
    connect(t.ReportLimitGrid, &QTableWidget::cellClicked, this, [this] { ReportLimitGridClick(); });
    connect(t.ReportLimitGrid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { ReportLimitGridItemChanged(item); });
    connect(t.TestReportConfigPage, &QTabWidget::currentChanged, this,
            [this](int index) { TestReportConfigPageChange(index); });
    connect(t.TestReportPage, &QTabWidget::currentChanged, this, [this](int index) { TestReportPageChange(index); });
    new StopTimeHook(*this, {t.ReportStopHHEdit, t.ReportStopMMEdit, t.ReportStopSSEdit});
}
