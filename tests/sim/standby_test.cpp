// The standby load: a power that starts high, decays with its time constant and settles at the
// standby value, on the simulated clock, whatever the source's voltage, phase and harmonics.

#include "instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zem::sim;

namespace {

// Power (function code 6) as the meter reports it, the only item of the numeric list.
double powerReading(Instrument &meter)
{
    const auto reply = meter.execute(":NUMERIC:VALUE?");
    EXPECT_TRUE(reply.has_value());
    return reply ? std::stod(reply->bytes) : NAN;
}

Instrument standbyMeter()
{
    Instrument meter;
    EXPECT_EQ(meter.applySetting("noise", "0"), std::nullopt);
    meter.execute(":NUMERIC:NUMBER 1");
    meter.execute(":NUMERIC:ITEM1 P");
    return meter;
}

TEST(StandbyLoad, DecaysFromItsTransientToTheStandbyPower)
{
    Instrument meter = standbyMeter();
    ASSERT_EQ(meter.applySetting("standby-start", "3"), std::nullopt);
    ASSERT_EQ(meter.applySetting("standby-tau", "2"), std::nullopt);
    ASSERT_EQ(meter.applySetting("standby", "0.3"), std::nullopt);
    struct Step {
        double at;
        double watts;
    };
    for (const Step step :
         {Step{0, 3.3}, Step{2, 0.3 + 3 / std::exp(1.0)}, Step{4, 0.3 + 3 / std::exp(2.0)}, Step{40, 0.3}}) {
        meter.advanceClock(step.at);
        EXPECT_NEAR(powerReading(meter), step.watts, step.watts * 1e-3) << "at " << step.at << " s";
    }
}

// The power holds with harmonics, another phase and another voltage: the current adapts.
TEST(StandbyLoad, PowerHoldsForAnySource)
{
    for (const auto &[key, value] : {std::pair{"phase", "-60"}, std::pair{"volts", "115"}, std::pair{"ih3", "40"}}) {
        Instrument meter = standbyMeter();
        ASSERT_EQ(meter.applySetting(key, value), std::nullopt);
        ASSERT_EQ(meter.applySetting("standby-start", "0"), std::nullopt);
        ASSERT_EQ(meter.applySetting("standby", "0.5"), std::nullopt);
        EXPECT_NEAR(powerReading(meter), 0.5, 0.5e-3) << key << "=" << value;
    }
}

TEST(StandbyLoad, SwitchingOnRestartsTheTransientAndOffGivesTheSourceBack)
{
    Instrument meter = standbyMeter();
    ASSERT_EQ(meter.applySetting("standby", "0.3"), std::nullopt);
    meter.advanceClock(100);
    EXPECT_NEAR(powerReading(meter), 0.3, 1e-3);
    ASSERT_EQ(meter.applySetting("standby", "0.3"), std::nullopt); // switched on again now
    EXPECT_NEAR(powerReading(meter), 3.3, 3.3e-3);
    ASSERT_EQ(meter.applySetting("standby", "off"), std::nullopt);
    // 230 V, 0.4 A with their default harmonics at 30 degrees: far above standby.
    EXPECT_GT(powerReading(meter), 50.0);
    EXPECT_NE(meter.applySetting("standby", "-1"), std::nullopt);
    EXPECT_NE(meter.applySetting("standby", "on"), std::nullopt);
    EXPECT_NE(meter.applySetting("standby-tau", "0"), std::nullopt);
}

// With noise the readings wander around the standby power but stay close to it.
TEST(StandbyLoad, NoiseMovesTheReadingsSlightly)
{
    Instrument meter = standbyMeter();
    ASSERT_EQ(meter.applySetting("noise", "0.5"), std::nullopt);
    ASSERT_EQ(meter.applySetting("standby-start", "0"), std::nullopt);
    ASSERT_EQ(meter.applySetting("standby", "0.3"), std::nullopt);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 50; ++i) {
        const double p = powerReading(meter);
        low = std::min(low, p);
        high = std::max(high, p);
    }
    EXPECT_LT(low, high);
    EXPECT_GT(low, 0.3 * 0.98);
    EXPECT_LT(high, 0.3 * 1.02);
}

} // namespace
