// Main-thread cost of one numeric reply with a 50-item list: line check, split, decode of every
// field, the list's three columns, the warning marks and the enlarged view. The reply arrives every
// few hundred milliseconds; the budget is 1 ms. The list page is shown, as while measuring.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "measure/functions.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// A plausible field for each function code.
std::string FieldFor(int code, int variant)
{
    static const char *const kFields[] = {
        "+230.12E+00", "+325.40E+00", "-325.10E+00", "+1.2345E+00", "+1.9876E+00", "-1.9801E+00",
        "+265.43E+00", "+455.10E+00", "-12.345E+00", "+284.08E+00", "+103.21E+00", "+0.9344E+00",
        "+1.4141E+00", "+1.6102E+00", "-20.880E+00", "+50.001E+00", "+50.001E+00", "+2.3100E+00",
        "+38.720E+00", "3725",        "+274.61E+00", "+274.98E+00", "-367.10E-03", "+1.2779E+00",
        "+1.2779E+00", "+0.0000E+00", "+300.00E+00", "+5.0000E+00", "0000",
    };
    std::string field = kFields[code];
    // Vary the last digit so maximum and minimum keep moving.
    if (code != 19 && code != 28) {
        const auto e = field.find('E');
        field[e - 1] = static_cast<char>('0' + variant % 10);
    }
    return field;
}

void NumericReplyWithFiftyItems(benchmark::State &state)
{
    TestPlatform platform;
    TZEMForm form(platform);
    // Fifty items cycling through every listable function.
    platform.inputs.assign(5, QStringLiteral("10"));
    for (int i = 0; i < 5; ++i)
        form.InsertItemBtnClick();
    for (int row = 1; row <= 50; ++row)
        form.ListMeasGridComboChange(row, QString::fromLatin1(std::string(zem::ListName((row - 1) % 28, 1)).c_str()));
    form.BuildSlotTable();
    form.cycle.Measuring = true;
    form.link.LastCommand = ":NUMERIC:VALUE?";
    form.cycle.PollPhase = 0;

    std::vector<std::string> replies;
    for (int variant = 0; variant < 10; ++variant) {
        std::string line;
        for (int slot = 1; slot <= form.list.SlotCount; ++slot) {
            if (slot > 1)
                line += ',';
            line += FieldFor(form.list.SlotFunc[static_cast<std::size_t>(slot)], variant);
        }
        replies.push_back(line + "\r\n");
    }
    // Shown, so that each reply is also painted: the paint runs on the main thread too.
    form.show();
    QCoreApplication::processEvents();
    std::size_t i = 0;
    for (auto _ : state) {
        form.link.LastReply = replies[i++ % replies.size()];
        form.PostProcessReply();
        form.cycle.QueryDue = false;
        QCoreApplication::processEvents();
    }
    state.counters["slots"] = form.list.SlotCount;
    if (form.cycle.NumericReplies != static_cast<long>(state.iterations()))
        state.SkipWithError("a reply was not accepted");
}
BENCHMARK(NumericReplyWithFiftyItems)->Unit(benchmark::kMicrosecond);

} // namespace
