// Splitting fills over threads: every range runs exactly once, also where
// threads cannot be started, and the thread count follows the environment.
#include "kernels/parallel_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#if defined(__linux__)
#include <sched.h>
#endif
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// Starts threads until the `failAt`-th start, which fails as a thread that
// cannot be created does.
struct FailingStart {
    // Counted from 1, because started is raised before the comparison; 0 is therefore never
    // reached and lets each start succeed.
    unsigned failAt;
    mutable unsigned started = 0;
    template <typename Body>
    std::thread operator()(Body&& body) const {
        // With failAt 3, the first two starts return threads, the third throws, and a fourth would
        // succeed again, since only equality fails.
        if (++started == failAt)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::forward<Body>(body));
    }
};

TEST(ParallelRanges, EveryRangeRunsOnceEvenWhereThreadsFailToStart) {
    for (const unsigned failAt : {0u, 1u, 3u}) {
        for (const unsigned ranges : {1u, 2u, 5u}) {
            // Value-initialised counters begin at 0, and they are atomic because ranges may run on
            // several threads at once. A skipped range would leave 0 and a repeated one 2.
            std::vector<std::atomic<int>> runs(ranges);
            tripack::runRanges(
                ranges, [&runs](unsigned k) { runs[k].fetch_add(1); }, FailingStart{failAt});
            for (unsigned k = 0; k < ranges; ++k) EXPECT_EQ(runs[k].load(), 1) << k << " of " << ranges;
        }
    }
}

void setThreadVariable(const char* value) {
#if defined(_WIN32)
    // An empty value removes the variable on Windows, so nullptr and "" have the same effect
    // there, while the other branch can set an empty variable.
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
    // The threshold is inclusive: exactly threadedFillBytes takes the 3 from the environment, and
    // one byte less stays on a single thread.
    EXPECT_EQ(tripack::fillThreadCount(large), 3u);
    EXPECT_EQ(tripack::fillThreadCount(large - 1), 1u);
    setThreadVariable("1");
    EXPECT_EQ(tripack::fillThreadCount(large), 1u);
    setThreadVariable("100000");
    EXPECT_EQ(tripack::fillThreadCount(large), tripack::fillThreadLimit);
    // Each of these falls back to the default count, which depends on the machine, so only its
    // bounds are checked.
    for (const char* unusable : {"0", "-2", "two", "4x", "100x", "65abc", " 4", "4 ", "+4", ""}) {
        setThreadVariable(unusable);
        const unsigned count = tripack::fillThreadCount(large);
        EXPECT_GE(count, 1u) << unusable;
        EXPECT_LE(count, tripack::defaultFillThreadLimit) << unusable;
    }
    // The environment belongs to the whole process, so the last value is removed before other
    // tests read it.
    setThreadVariable(nullptr);
}

TEST(ParallelRanges, OnlyDigitsCountAsAThreadCountAndLargeCountsSaturate) {
    // A count of 0 means the text is not usable. The twenty nines exceed 64 bits and must saturate
    // instead of wrapping, yet the same digits followed by x give 0, so text after a saturated
    // number still counts.
    const struct {
        const char* text;
        unsigned count;
    } cases[] = {{"1", 1},
                 {"8", 8},
                 {"064", tripack::fillThreadLimit},
                 {"65", tripack::fillThreadLimit},
                 {"99999999999999999999", tripack::fillThreadLimit},
                 {"0", 0},
                 {"00", 0},
                 {"4x", 0},
                 {"100x", 0},
                 {"65abc", 0},
                 {"99999999999999999999x", 0},
                 {" 4", 0},
                 {"4 ", 0},
                 {"+4", 0},
                 {"-4", 0},
                 {"", 0},
                 {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(tripack::threadCountFromText(c.text), c.count) << (c.text ? c.text : "unset");
}

#if defined(__linux__)
TEST(ParallelRanges, TheDefaultCountStaysWithinTheProcessorsTheProcessMayRunOn) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor in the saved mask, not simply processor 0, which the process may
    // be barred from.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // With a value set, the count would come from the environment and not from the narrowed mask.
    setThreadVariable(nullptr);
    EXPECT_EQ(tripack::usableProcessors(), 1u);
    EXPECT_EQ(tripack::fillThreadCount(tripack::threadedFillBytes), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
#endif

}  // namespace
