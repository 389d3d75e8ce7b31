// Which runs of a sweep a build takes. The builds whose tests run emulated
// or several times slower (TRIPACK_SAMPLED_TESTS: QEMU, Wine, whose threads
// start about ten times slower, AddressSanitizer) take a sample of the
// sweeps whose code the plain native build runs in full; the
// ThreadSanitizer build (TRIPACK_THREADED_RUNS_ONLY) leaves out the runs on
// one thread, which start none and so have no race to find, and of the
// variants that differ only in the values written, one.
#ifndef TRIPACK_TEST_RUNS_H
#define TRIPACK_TEST_RUNS_H

#include <cstddef>

namespace testruns {

#if defined(TRIPACK_SAMPLED_TESTS)
inline constexpr bool sampled = true;
#else
inline constexpr bool sampled = false;
#endif

// Whether case `index` of a sweep runs: every case, or every `stride`-th
// where sampled.
inline bool caseRuns(std::size_t index, std::size_t stride) { return !sampled || index % stride == 0; }

inline bool threadCountRuns(std::size_t threads) {
#if defined(TRIPACK_THREADED_RUNS_ONLY)
    return threads > 1;
#else
    return threads > 0;
#endif
}

// Whether a variant of a case that changes only the values written (a mirror
// conjugated rather than copied) runs: which bytes each thread touches, all
// that a race depends on, is the same in both, so the ThreadSanitizer build
// takes the plain one.
inline bool valueVariantRuns(bool variant) {
#if defined(TRIPACK_THREADED_RUNS_ONLY)
    return !variant;
#else
    static_cast<void>(variant);
    return true;
#endif
}

}  // namespace testruns

#endif  // TRIPACK_TEST_RUNS_H
