// Splitting a fill over a few threads.
//
// Only kernels run on these threads: every host call stays on the calling
// thread, before and after the fill. A thread that cannot be started leaves
// its range to the calling thread, so a fill never fails or stops halfway
// for want of threads.
#ifndef TRIPACK_PARALLEL_RANGES_H
#define TRIPACK_PARALLEL_RANGES_H

#include "kernels/tunables.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tripack {

// TRIPACK_NUM_THREADS is taken up to this many.
inline constexpr unsigned fillThreadLimit = 64;

// A thread count as TRIPACK_NUM_THREADS gives it: decimal digits alone,
// worth at least 1, and counted up to fillThreadLimit; 0 for any other text,
// which leaves the default in force.
inline unsigned threadCountFromText(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    unsigned count = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return 0;
        count = count * 10 + static_cast<unsigned>(*digit - '0');
        if (count > fillThreadLimit) count = fillThreadLimit + 1;  // saturated: the rest still has to be digits
    }
    return count > fillThreadLimit ? fillThreadLimit : count;
}

// The processors this process may run on: its affinity where the system
// tells it, which taskset and container limits narrow.
inline unsigned usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

// How many threads fill an output of `bytes` bytes: below threadedFillBytes,
// starting threads costs more than they gain; the default count is the
// processors the process may run on, up to defaultFillThreadLimit, past which more threads add little
// once the memory bus is full.
inline unsigned fillThreadCount(std::size_t bytes) {
    if (bytes < threadedFillBytes) return 1;
    const unsigned chosen = threadCountFromText(std::getenv("TRIPACK_NUM_THREADS"));
    if (chosen != 0) return chosen;
    const unsigned processors = usableProcessors();
    if (processors == 0) return 1;
    return processors < defaultFillThreadLimit ? processors : defaultFillThreadLimit;
}

struct StartStandardThread {
    template <typename Body>
    std::thread operator()(Body&& body) const {
        return std::thread(std::forward<Body>(body));
    }
};

// Runs work(k) for every k in 0 .. ranges - 1: range 0 on the calling
// thread, each other range on a thread of its own where one starts, and on
// the calling thread where none does. Returns once every range is done.
template <typename Work, typename StartThread = StartStandardThread>
void runRanges(unsigned ranges, const Work& work, const StartThread& startThread = StartThread{}) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(ranges > 0 ? ranges - 1 : 0);
    } catch (...) {
        for (unsigned k = 0; k < ranges; ++k) work(k);
        return;
    }
    for (unsigned k = 1; k < ranges; ++k) {
        try {
            threads.push_back(startThread([&work, k] { work(k); }));
        } catch (const std::exception&) {  // system_error, or bad_alloc for its state
            for (unsigned rest = k; rest < ranges; ++rest) work(rest);
            break;
        }
    }
    if (ranges > 0) work(0);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace tripack

#endif  // TRIPACK_PARALLEL_RANGES_H
