// The standby power test over LAN and GPIB, where the link's worker thread collects the replies and
// hands them to the test's handlers.

#include "report_run_e2e.h"

namespace report_e2e {
namespace {

TEST_P(StandbyTest, AWholeTestEndsWithItsVerdicts)
{
    run();
}

INSTANTIATE_TEST_SUITE_P(Threaded, StandbyTest,
                         ::testing::Combine(::testing::Values(Link::LAN, Link::GPIB),
                                            ::testing::Values(kAverage, kSampling)),
                         CaseName);

} // namespace
} // namespace report_e2e
