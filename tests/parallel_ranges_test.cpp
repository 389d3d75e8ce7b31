// Splitting fills over threads: every range runs exactly once, also where
// threads cannot be started, and the thread count follows the environment.
#include "kernels/parallel_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// Starts threads until the `failAt`-th start, which fails as a thread that
// cannot be created does.
struct FailingStart {
    unsigned failAt;
    mutable unsigned started = 0;
    template <typename Body>
    std::thread operator()(Body&& body) const {
        if (++started == failAt) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::forward<Body>(body));
    }
};

TEST(ParallelRanges, EveryRangeRunsOnceEvenWhereThreadsFailToStart) {
    for (const unsigned failAt : {0u, 1u, 3u}) {
        for (const unsigned ranges : {1u, 2u, 5u}) {
            std::vector<std::atomic<int>> runs(ranges);
            tripack::runRanges(ranges, [&runs](unsigned k) { runs[k].fetch_add(1); }, FailingStart{failAt});
            for (unsigned k = 0; k < ranges; ++k) EXPECT_EQ(runs[k].load(), 1) << k << " of " << ranges;
        }
    }
}

void setThreadVariable(const char* value) {
#if defined(_WIN32)
    _putenv_s("TRIPACK_NUM_THREADS", value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv("TRIPACK_NUM_THREADS");
    } else {
        setenv("TRIPACK_NUM_THREADS", value, 1);
    }
#endif
}

TEST(ParallelRanges, TheEnvironmentSetsTheCountOfLargeFillsOnly) {
    constexpr std::size_t large = tripack::threadedFillBytes;
    setThreadVariable("3");
    EXPECT_EQ(tripack::fillThreadCount(large), 3u);
    EXPECT_EQ(tripack::fillThreadCount(large - 1), 1u);
    setThreadVariable("1");
    EXPECT_EQ(tripack::fillThreadCount(large), 1u);
    setThreadVariable("100000");
    EXPECT_EQ(tripack::fillThreadCount(large), tripack::fillThreadLimit);
    for (const char* unusable : {"0", "-2", "two", "4x", ""}) {
        setThreadVariable(unusable);
        const unsigned count = tripack::fillThreadCount(large);
        EXPECT_GE(count, 1u) << unusable;
        EXPECT_LE(count, tripack::defaultFillThreadLimit) << unusable;
    }
    setThreadVariable(nullptr);
}

}  // namespace
