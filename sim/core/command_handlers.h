#pragma once
// Handlers of the command table beyond the identity and communication commands, one per entry.

#include "instrument.h"

namespace zem::sim::handlers {

// Numeric item list, screen items, display page, hold, integrator (list_commands.cpp).
void setNumericCount(CommandContext &ctx);
void queryNumericCount(CommandContext &ctx);
void setNumericItem(CommandContext &ctx);
void queryNumericItem(CommandContext &ctx);
void queryNumericHeader(CommandContext &ctx);
void setScreenItem(CommandContext &ctx);
void queryScreenItem(CommandContext &ctx);
void setDisplayPage(CommandContext &ctx);
void queryDisplayPage(CommandContext &ctx);
void setMaxHold(CommandContext &ctx);
void queryMaxHold(CommandContext &ctx);
void setHold(CommandContext &ctx);
void queryHold(CommandContext &ctx);
void stopIntegration(CommandContext &ctx);
void resetIntegration(CommandContext &ctx);

// Readings and records (record_commands.cpp).
void queryNumericValues(CommandContext &ctx);
void querySetupRecord(CommandContext &ctx);
void queryCalibrationRecord(CommandContext &ctx);
void queryWarning(CommandContext &ctx);
void queryHarmonics(CommandContext &ctx);
void queryWaveAll(CommandContext &ctx);
void queryWaveVolt(CommandContext &ctx);
void queryWaveCurrent(CommandContext &ctx);

} // namespace zem::sim::handlers
