#pragma once
// The measured-item list and the meter's numeric output list that carries it.

#include <array>

struct ListState {
    int ListItemCount = 8;
    std::array<int, 51> ListItemFunc{};   // entry 0 repeats the count
    std::array<int, 9> ScreenItemFunc{};  // screen items 1..8 as last sent to the meter
    int SlotCount = 8;
    std::array<int, 35> SlotFunc{};       // entry 0 repeats SlotCount
    std::array<int, 35> SentSlotFunc{};   // as last confirmed by the meter
    std::array<bool, 35> SlotChanged{};

    // Eight items: Vrms, Irms, P, VA, VHz, PF, VAR, IHz.
    void reset()
    {
        *this = ListState{};
        static constexpr int kStart[] = {0, 3, 6, 9, 15, 11, 10, 16};
        for (int i = 0; i < 8; ++i)
            ListItemFunc[static_cast<std::size_t>(i + 1)] = kStart[i];
        ListItemFunc[0] = 8;
        SentSlotFunc[0] = 8;
    }
};
