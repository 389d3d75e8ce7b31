// Advice to back a large new output with huge pages before its first write.
//
// A fresh output faults in page by page as the fill first touches it; with
// 4 KiB pages that is one fault per 4 KiB and many page-table walks while the
// kernels stream. Only the 2 MiB-aligned interior is advised, so no byte
// outside the output's own pages is named. Where the call is missing or
// refused, nothing else changes.
#ifndef TRIPACK_HUGE_PAGES_H
#define TRIPACK_HUGE_PAGES_H

#include "kernels/tunables.h"

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tripack {

inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// Outputs smaller than hugePageAdviceBytes hold too few whole huge pages to
// gain.
inline void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < hugePageAdviceBytes) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    const std::uintptr_t last = (start + bytes) / hugePageBytes * hugePageBytes;
    if (last > first) {
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

}  // namespace tripack

#endif  // TRIPACK_HUGE_PAGES_H
