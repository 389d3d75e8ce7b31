// The team of threads of the packed products: every share of a step is done
// before the calling thread's part of it, every step in order, on teams of
// any size.
#include "kernels/step_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace {

TEST(StepTeam, EveryShareOfAStepComesBeforeItsCallingThreadPart) {
    for (const unsigned threads : {1u, 2u, 5u}) {
        for (const std::size_t steps : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            std::vector<std::atomic<unsigned>> shares(steps);
            std::vector<std::size_t> order;
            tripack::runSteps(
                threads, steps,
                [&](std::size_t step, unsigned member, unsigned members) {
                    EXPECT_LT(member, members);
                    shares[step].fetch_add(1);
                },
                [&](std::size_t step) {
                    EXPECT_EQ(shares[step].load(), threads) << "step " << step;
                    order.push_back(step);
                });
            ASSERT_EQ(order.size(), steps);
            for (std::size_t k = 0; k < steps; ++k) EXPECT_EQ(order[k], k);
        }
    }
}

}  // namespace
