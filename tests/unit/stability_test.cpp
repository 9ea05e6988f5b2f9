// The stability of a standby reading against figures worked out by hand, the 1 W boundary of the
// stable rule, and the running track against a recomputation from all readings.

#include "report/stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using zem::PowerSample;
using zem::StabilityFigures;

constexpr double kHour = 3600.0;

// Readings one hour apart, from hour 0.
std::vector<PowerSample> Hourly(std::initializer_list<double> watts)
{
    std::vector<PowerSample> samples;
    double hour = 0.0;
    for (const double w : watts)
        samples.push_back({hour++ * kHour, w});
    return samples;
}

StabilityFigures Track(const std::vector<PowerSample> &samples)
{
    zem::StabilityTrack track;
    for (const PowerSample &s : samples)
        track.add(s.seconds, s.watts);
    return track.figures();
}

struct Case {
    const char *name;
    std::vector<PowerSample> samples;
    double mean;
    double slope;   // mW/h
    double percent; // %/h of the mean
    double halves;  // mW
    bool stable;
};

TEST(Stability, FiguresOfHandWorkedSeries)
{
    const Case cases[] = {
        // Six readings: the first two left out, four kept, the same power throughout.
        {"constant", {{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}, {5, 0.5}}, 0.5, 0.0, 0.0, 0.0, true},
        // Kept hours 2..5 at 0.54 .. 0.60 W: 20 mW/h, 20 / 570 of the mean, halves 0.59 - 0.55.
        {"rising", Hourly({0.50, 0.52, 0.54, 0.56, 0.58, 0.60}), 0.57, 20.0, 100.0 * 0.020 / 0.57, 40.0, false},
        // The start-up transient (5 W, 3 W) falls in the left-out third. Kept: deviations in time
        // -1.5 .. 1.5 h, in power -2, +4, -4, +2 mW: Sxy = 2 mWh, Sxx = 5 h^2, slope 0.4 mW/h.
        {"noisy", Hourly({5.0, 3.0, 0.500, 0.506, 0.498, 0.504}), 0.502, 0.4, 100.0 * 0.0004 / 0.502, -2.0, true},
        // Seven readings: two left out, five kept, halves of two and three. 10 mW/h above 1 W is
        // 0.495 %/h: stable by the rule of the percent, though not by the one of the milliwatts.
        {"odd, above 1 W", Hourly({9.0, 9.0, 2.00, 2.01, 2.02, 2.03, 2.04}), 2.02, 10.0, 100.0 * 0.010 / 2.02,
         2030.0 - 2005.0, true},
        // Falling as fast at 0.5 W: a slope is judged by its size.
        {"falling", Hourly({0.60, 0.58, 0.56, 0.54, 0.52, 0.50}), 0.53, -20.0, -100.0 * 0.020 / 0.53, -40.0, false},
        // Mean exactly 1 W, 9 mW/h: the milliwatt rule holds up to 1 W.
        {"at 1 W", Hourly({1.0, 1.0, 0.9865, 0.9955, 1.0045, 1.0135}), 1.0, 9.0, 0.9, 18.0, true},
        // Two readings: none left out yet.
        {"two readings", {{0, 0.3}, {kHour, 0.301}}, 0.3005, 1.0, 100.0 * 0.001 / 0.3005, 1.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const StabilityFigures &f : {zem::StabilityOf(c.samples), Track(c.samples)}) {
            ASSERT_TRUE(f.valid);
            EXPECT_NEAR(f.meanWatts, c.mean, 1e-12);
            EXPECT_NEAR(f.slopeMilliwattsPerHour, c.slope, 1e-9);
            EXPECT_NEAR(f.slopePercentPerHour, c.percent, 1e-9);
            EXPECT_NEAR(f.halvesMilliwatts, c.halves, 1e-9);
            EXPECT_EQ(f.stable, c.stable);
        }
    }
}

TEST(Stability, NoFigureWithoutTwoKeptReadingsAtDifferentTimes)
{
    const std::vector<PowerSample> none[] = {{}, {{0, 0.3}}, {{5, 0.3}, {5, 0.4}}, {{0, 9.0}, {5, 0.3}, {5, 0.4}}};
    for (const auto &samples : none) {
        EXPECT_FALSE(zem::StabilityOf(samples).valid) << samples.size();
        EXPECT_FALSE(Track(samples).valid) << samples.size();
    }
    const StabilityFigures f{};
    EXPECT_EQ(zem::SlopeMilliwattsText(f), "n/a");
    EXPECT_EQ(zem::StabilityLine(f), "Stability:,Slope:,n/a,n/a,Halves:,n/a,n/a,");
}

TEST(Stability, StableRuleAroundOneWatt)
{
    struct Rule {
        double mean;
        double slope;
        bool stable;
    } const rules[] = {
        {0.3, 9.99, true},   {0.3, 10.0, false},  {0.3, -9.99, true},    {0.3, -10.0, false},  {1.0, 9.99, true},
        {1.0, 10.0, false},  {1.001, 10.0, true}, {1.001, 10.01, false}, {2.0, 19.99, true},   {2.0, 20.0, false},
        {2.0, -19.99, true}, {0.0, 0.0, true},    {-2.0, 19.99, true},   {-2.0, 20.01, false},
    };
    for (const Rule &r : rules)
        EXPECT_EQ(zem::IsStablePower(r.mean, r.slope), r.stable) << r.mean << " W, " << r.slope << " mW/h";
}

TEST(Stability, TextsOfTheFigures)
{
    const StabilityFigures f = Track(Hourly({0.50, 0.52, 0.54, 0.56, 0.58, 0.60}));
    EXPECT_EQ(zem::SlopeMilliwattsText(f), "+20.00 mW/h");
    EXPECT_EQ(zem::SlopePercentText(f), "+3.51 %/h");
    EXPECT_EQ(zem::HalvesText(f), "+40.00 mW");
    EXPECT_EQ(zem::StabilityVerdictText(f), "Not stable");
    EXPECT_EQ(zem::StabilityLine(f), "Stability:,Slope:,+20.00 mW/h,+3.51 %/h,Halves:,+40.00 mW,Not stable,");
    StabilityFigures g = zem::StabilityOf({{0, 0.5}, {1, 0.5}, {2, 0.5}});
    g.slopeMilliwattsPerHour = -0.0001;
    g.slopePercentPerHour = -0.0001;
    EXPECT_EQ(zem::SlopeMilliwattsText(g), "+0.000 mW/h");
    EXPECT_EQ(zem::SlopePercentText(g), "+0.00 %/h");
    g.meanWatts = 0.0;
    g.slopePercentPerHour = std::nan("");
    EXPECT_EQ(zem::SlopePercentText(g), "n/a");
    g.slopeMilliwattsPerHour = -1234.56;
    EXPECT_EQ(zem::SlopeMilliwattsText(g), "-1235 mW/h");
}

// The running sums against a recomputation from every reading, after every reading of noisy
// standby-like series: a settling transient, then a slow drift, readings four a second with jitter.
TEST(Stability, RunningTrackAgreesWithRecomputationAfterEveryReading)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.002);
    std::uniform_real_distribution<double> jitter(0.2, 0.3);
    for (const double drift : {0.0, 0.004, -0.05}) { // W/h
        std::vector<PowerSample> samples;
        zem::StabilityTrack track;
        double t = 12.0;
        for (int i = 0; i < 3000; ++i) {
            t += jitter(random);
            const double watts = 0.3 + 3.0 * std::exp(-t / 20.0) + drift * t / kHour + noise(random);
            samples.push_back({t, watts});
            track.add(t, watts);
            const StabilityFigures a = track.figures();
            const StabilityFigures b = zem::StabilityOf(samples);
            ASSERT_EQ(a.valid, b.valid) << i;
            if (!b.valid)
                continue;
            ASSERT_EQ(a.kept, b.kept) << i;
            ASSERT_NEAR(a.meanWatts, b.meanWatts, 1e-12) << i;
            ASSERT_NEAR(a.slopeMilliwattsPerHour, b.slopeMilliwattsPerHour,
                        1e-6 * std::max(1.0, std::fabs(b.slopeMilliwattsPerHour)))
                << i;
            ASSERT_NEAR(a.halvesMilliwatts, b.halvesMilliwatts, 1e-9) << i;
            ASSERT_EQ(a.stable, b.stable) << i;
        }
        EXPECT_EQ(track.count(), samples.size());
        EXPECT_EQ(track.figures().kept, 2000U);
    }
}

// A day of readings four a second: the sums kept relative to the first reading still give the
// slope of a slow drift, and clear() starts afresh.
TEST(Stability, DayLongTestKeepsItsPrecision)
{
    zem::StabilityTrack track;
    std::vector<PowerSample> samples;
    for (int i = 0; i < 24 * 3600 * 4; ++i) {
        const double t = i * 0.25;
        const double watts = 0.25 + 0.003 * t / kHour + ((i % 7) - 3) * 0.0005;
        track.add(t, watts);
        samples.push_back({t, watts});
    }
    const StabilityFigures a = track.figures();
    const StabilityFigures b = zem::StabilityOf(samples);
    EXPECT_NEAR(a.slopeMilliwattsPerHour, 3.0, 0.01);
    EXPECT_NEAR(a.slopeMilliwattsPerHour, b.slopeMilliwattsPerHour, 1e-6);
    EXPECT_NEAR(a.halvesMilliwatts, b.halvesMilliwatts, 1e-6);
    EXPECT_TRUE(a.stable);
    track.clear();
    EXPECT_EQ(track.count(), 0U);
    EXPECT_FALSE(track.figures().valid);
}

} // namespace
