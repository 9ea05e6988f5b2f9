// Configuring the meter's numeric output list so that one reply carries every function the list
// and the other displays need, and mirroring list items on the meter's own screen.

#include "app/text.h"
#include "app/zemform.h"
#include "measure/functions.h"
#include "measure/slot_table.h"

#include <QString>

namespace {
// An unknown code gives an empty string.
std::string InstrumentCodeOf(int code)
{
    const zem::MeasFunction *f = zem::FindMeasFunction(code);
    return f ? std::string(f->InstrumentCode) : std::string();
}

std::string HeaderOf(int code)
{
    const zem::MeasFunction *f = zem::FindMeasFunction(code);
    return f ? std::string(f->Header) : std::string();
}

} // namespace

void TZEMForm::SendScreenItem(int item, int code)
{
    // Sets the item, queries it back and retries the pair up to three times while the answer
    // differs. The 100 ms pause comes only before the first read. RetryCount ends equal to the
    // number of retries.
    const std::string expected = InstrumentCodeOf(code);
    const std::string set = ":DISPLAY:ITEM" + std::to_string(item) + " " + expected;
    const std::string query = ":DISPLAY:ITEM" + std::to_string(item) + "?";
    link.RetryCount = 0;
    SendCommand(set);
    SendCommand(query);
    SleepMs(100);
    std::string reply = ReadResponse();
    while (reply != expected && link.RetryCount <= 2) {
        SendCommand(set);
        SendCommand(query);
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(reply == expected);
}

void TZEMForm::BuildSlotTable()
{
    // The slot table is built from the list items and its count and functions are copied into the
    // list state.
    const zem::SlotTable table = zem::BuildSlotTable(list.ListItemFunc, list.ListItemCount);
    list.SlotCount = table.SlotCount;
    list.SlotFunc = table.SlotFunc;
}

void TZEMForm::MarkChangedSlots()
{
    zem::SlotTable table;
    table.SlotCount = list.SlotCount;
    table.SlotFunc = list.SlotFunc;
    // Slots are marked as changed against SentSlotFunc, the table last confirmed by the meter.
    list.SlotChanged = zem::MarkChangedSlots(table, list.SentSlotFunc);
}

void TZEMForm::SendSlotCount()
{
    const std::string count = std::to_string(list.SlotCount);
    link.RetryCount = 0;
    SendCommand(":NUMERIC:NUMBER " + count);
    SendCommand(":NUMERIC:NUMBER?");
    std::string reply = ReadResponse();
    while (reply != count) {
        // Returns without SettleRetryCount, leaving RetryCount at 3, which SendListSetup reads as
        // off-line.
        if (link.RetryCount > 2)
            return;
        SendCommand(":NUMERIC:NUMBER " + count);
        SendCommand(":NUMERIC:NUMBER?");
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(reply == count);
}

void TZEMForm::SendSlotItem(int slot)
{
    // This sends the item without asking it back. Checking happens later through the headers.
    link.RetryCount = 0;
    SendCommand(":NUMERIC:ITEM" + std::to_string(slot) + " "
                + InstrumentCodeOf(list.SlotFunc[static_cast<std::size_t>(slot)]));
}

void TZEMForm::CheckSlotHeaders()
{
    SendCommand(":NUMERIC:HEADER?");
    std::vector<std::string> fields = zem::SplitAtCommas(ReadResponse());
    // Headers are compared only once their count equals SlotCount. Giving up leaves RetryCount at
    // 3.
    while (static_cast<int>(fields.size()) != list.SlotCount) {
        if (link.RetryCount >= 3)
            return;
        SendCommand(":NUMERIC:HEADER?");
        fields = zem::SplitAtCommas(ReadResponse());
        ++link.RetryCount;
    }
    SettleRetryCount(static_cast<int>(fields.size()) == list.SlotCount);
    std::vector<int> mismatched;
    for (int slot = 1; slot <= list.SlotCount; ++slot)
        if (fields[static_cast<std::size_t>(slot - 1)] != HeaderOf(list.SlotFunc[static_cast<std::size_t>(slot)]))
            mismatched.push_back(slot);
    if (mismatched.empty())
        return;
    // A slot the meter lists under another name did not take its item: send it once more.
    link.FastSend = true;
    for (int slot : mismatched)
        SendSlotItem(slot);
    link.FastSend = false;
}

void TZEMForm::SendListSetup()
{
    // Slot changes must be marked before the count and the items are sent.
    BuildSlotTable();
    MarkChangedSlots();
    SendSlotCount();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    // Only slots marked as changed are sent, between setting FastSend and clearing it.
    link.FastSend = true;
    for (int slot = 1; slot <= list.SlotCount; ++slot)
        if (list.SlotChanged[static_cast<std::size_t>(slot)])
            SendSlotItem(slot);
    link.FastSend = false;
    CheckSlotHeaders();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    // The confirmed table is recorded only after every step succeeded. After a failure,
    // MarkChangedSlots still compares against the last confirmed table, so slots sent during the
    // failed attempt are sent again next time.
    list.SentSlotFunc = list.SlotFunc;
}
