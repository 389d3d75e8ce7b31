// The pack kernel's entry points, with every walk they dispatch to.
#include "kernels/pack_walk.h"

namespace tripack {
namespace kernels {

void packPagesOn(InstructionSet set, const void* full, void* packed, std::size_t width, std::size_t order,
                 std::size_t pages, Layout layout, unsigned threads) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const std::size_t total = length * pages;
    if (total == 0) return;
    const ShareWalk walk = shareWalkOf(set);
    const auto* from = static_cast<const unsigned char*>(full);
    auto* to = static_cast<unsigned char*>(packed);
    // No share is smaller than a line.
    const std::size_t lines = total * width / 64;
    const unsigned threadCount = threads < fillThreadLimit ? threads : fillThreadLimit;
    if (threadCount <= 1 || lines < 2) {
        walk(from, to, width, order, length, layout, 0, total);
        return;
    }
    const auto shares =
        static_cast<unsigned>(std::min<std::size_t>(std::size_t{threadCount} * packSharesPerThread, lines));
    const unsigned workers = std::min(threadCount, shares);
    const auto packOneShare = [=](unsigned share) {
        const std::size_t first = shareStart(share, shares, total, to, width);
        const std::size_t last = shareStart(share + 1, shares, total, to, width);
        if (first < last) walk(from, to, width, order, length, layout, first, last);
    };
    // Worker k packs share k, then whichever shares are left, one at a time.
    std::atomic<unsigned> nextShare{workers};
    runRanges(workers, [&](unsigned worker) {
        packOneShare(worker);
        for (unsigned share = nextShare.fetch_add(1, std::memory_order_relaxed); share < shares;
             share = nextShare.fetch_add(1, std::memory_order_relaxed)) {
            packOneShare(share);
        }
    });
}

}  // namespace kernels

void packPages(const void* full, void* packed, std::size_t width, std::size_t order, std::size_t pages, Layout layout,
               unsigned threads) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    // Past about the size of the last-level cache, the read of each output
    // line that an ordinary store costs is traffic that nothing reuses.
    const bool streaming = length * pages * width >= packStreamingBytes;
    kernels::packPagesOn(streaming ? loadedInstructionSet : InstructionSet::portable, full, packed, width, order, pages,
                         layout, threads);
}

}  // namespace tripack
