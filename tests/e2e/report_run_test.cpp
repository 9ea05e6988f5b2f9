// The standby power test over the serial links (the main thread collects the replies).

#include "report_run_e2e.h"

namespace report_e2e {
namespace {

TEST_P(StandbyTest, AWholeTestEndsWithItsVerdicts)
{
    run();
}

INSTANTIATE_TEST_SUITE_P(Serial, StandbyTest,
                         ::testing::Combine(::testing::Values(Link::RS232), ::testing::Values(kAverage, kSampling)),
                         CaseName);

} // namespace
} // namespace report_e2e
