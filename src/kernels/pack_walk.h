// The general pack kernel: one triangle of each of K n-by-n pages into the
// columns of a T-by-K packed array, in any layout of packed_layouts.h, for
// elements of 1, 2, 4, 8 or 16 bytes, moved as bytes.
//
// Every kept run of a column is contiguous in both arrays, and the K pages'
// packed vectors are one contiguous output, so the whole call is a sequence
// of block copies that writes the output strictly in order. Threads split
// that output, not the columns: into shares of equal element count, whichever
// columns and pages they fall in, since columns of a triangle differ in
// length; every share starts on a line of the output.
#ifndef TRIPACK_PACK_PAGES_H
#define TRIPACK_PACK_PAGES_H

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/tunables.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {

namespace kernels {

// The column whose packed run holds `position` (below the page's packed
// length): the last column that starts at or before it, which passes over
// the empty column of a layout without the diagonal.
inline std::size_t columnHolding(std::size_t position, std::size_t order, Layout layout) {
    std::size_t low = 0;
    std::size_t high = order;  // storedColumnStart(low) <= position < start of high, or high == order
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (storedColumnStart(middle, order, layout) <= position) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

// The first output element of share `index` of `parts` equal shares of
// `total` elements, moved down to the start of a 64-byte line of the output
// where the output's alignment allows, so that no two shares write one line.
inline std::size_t shareStart(std::size_t index, unsigned parts, std::size_t total, const unsigned char* packed,
                              std::size_t width) {
    // Written so that no product exceeds `total`: size_t is 32 bits on some hosts.
    const std::size_t even = total / parts * index + total % parts * index / parts;
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(packed) % 64;
    if (index == 0 || index == parts || misalignment % width != 0) return even;
    const std::size_t lead = (64 - misalignment) % 64 / width;
    const std::size_t line = 64 / width;
    if (even <= lead) return even;
    return lead + (even - lead) / line * line;
}

#if defined(TRIPACK_HAVE_SSE2)
// Copies `bytes` bytes with every whole aligned 16-byte chunk of the
// destination stored non-temporally; only the partial chunk at each end is
// stored ordinarily. The caller fences once it has stored all it streams.
inline void streamBytes(const unsigned char* from, unsigned char* to, std::size_t bytes) {
    const std::size_t head = std::min(bytes, (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16);
    std::memcpy(to, from, head);
    from += head;
    to += head;
    bytes -= head;
    for (; bytes >= 16; bytes -= 16, from += 16, to += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    }
    std::memcpy(to, from, bytes);
}

inline void prefetchRange(const unsigned char* from, std::size_t bytes) {
    for (std::size_t line = 0; line < bytes; line += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(from + line), _MM_HINT_T0);
    }
}

// streamBytes in 64-byte lines, reading ahead within the run only.
inline void streamRun(const unsigned char* from, unsigned char* to, std::size_t bytes) {
    const std::size_t head = std::min(bytes, (64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64);
    streamBytes(from, to, head);
    from += head;
    to += head;
    bytes -= head;
    for (; bytes >= 64; bytes -= 64, from += 64, to += 64) {
        // The hardware's prefetch starts over at each column's run, and the
        // runs are short, so without this one thread keeps too few loads in
        // flight across the jumps between columns.
        if (bytes >= packReadAheadBytes + 64) {
            _mm_prefetch(reinterpret_cast<const char*>(from + packReadAheadBytes), _MM_HINT_T0);
        }
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), first);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), second);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), third);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), fourth);
    }
    streamBytes(from, to, bytes);
}
#endif

inline void copyRun(const unsigned char* from, unsigned char* to, std::size_t bytes, bool streaming) {
#if defined(TRIPACK_HAVE_SSE2)
    if (streaming) {
        streamRun(from, to, bytes);
        return;
    }
#endif
    static_cast<void>(streaming);
    std::memcpy(to, from, bytes);
}

// Writes output elements first .. last - 1 of all the pages' packed vectors,
// each page `length` elements long.
inline void packShare(const unsigned char* full, unsigned char* packed, std::size_t width, std::size_t order,
                      std::size_t length, Layout layout, std::size_t first, std::size_t last, bool streaming) {
    if (first >= last) return;
    std::size_t page = first / length;
    std::size_t position = first % length;
    std::size_t column = columnHolding(position, order, layout);
    const std::size_t pageBytes = order * order * width;
    while (first < last) {
        const std::size_t begin = storedRowBegin(column, layout);
        const std::size_t kept = storedRowEnd(column, order, layout) - begin;
        const std::size_t offset = position - storedColumnStart(column, order, layout);
        const std::size_t count = kept - offset < last - first ? kept - offset : last - first;
        const unsigned char* from = full + page * pageBytes + (column * order + begin + offset) * width;
        std::size_t nextPage = page;
        std::size_t nextColumn = column + 1;
        if (nextColumn == order) {
            nextColumn = 0;
            ++nextPage;
        }
#if defined(TRIPACK_HAVE_SSE2)
        // The next run's start, while this run is copied.
        if (first + count < last) {
            const std::size_t nextBegin = storedRowBegin(nextColumn, layout);
            const std::size_t nextKept = (storedRowEnd(nextColumn, order, layout) - nextBegin) * width;
            prefetchRange(full + nextPage * pageBytes + (nextColumn * order + nextBegin) * width,
                          std::min({nextKept, (last - first - count) * width, packReadAheadBytes}));
        }
#endif
        copyRun(from, packed + first * width, count * width, streaming);
        first += count;
        position += count;
        column = nextColumn;
        if (nextPage != page) {
            page = nextPage;
            position = 0;
        }
    }
#if defined(TRIPACK_HAVE_SSE2)
    if (streaming) _mm_sfence();
#endif
}

// packPages with the choice of stores made by the caller.
inline void packPagesWith(const void* full, void* packed, std::size_t width, std::size_t order, std::size_t pages,
                          Layout layout, unsigned threads, bool streaming) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const std::size_t total = length * pages;
    const auto* from = static_cast<const unsigned char*>(full);
    auto* to = static_cast<unsigned char*>(packed);
    // No share is smaller than a line.
    const std::size_t lines = total * width / 64;
    const unsigned threadCount = threads < fillThreadLimit ? threads : fillThreadLimit;
    if (threadCount <= 1 || lines < 2) {
        packShare(from, to, width, order, length, layout, 0, total, streaming);
        return;
    }
    const auto shares =
        static_cast<unsigned>(std::min<std::size_t>(std::size_t{threadCount} * packSharesPerThread, lines));
    const unsigned workers = std::min(threadCount, shares);
    const auto packOneShare = [=](unsigned share) {
        packShare(from, to, width, order, length, layout, shareStart(share, shares, total, to, width),
                  shareStart(share + 1, shares, total, to, width), streaming);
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

// Packs `pages` pages of `order` rows and columns from `full` into `packed`,
// each page's packed vector after the one before, on `threads` threads.
inline void packPages(const void* full, void* packed, std::size_t width, std::size_t order, std::size_t pages,
                      Layout layout, unsigned threads) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    // Past about the size of the last-level cache, the read of each output
    // line that an ordinary store costs is traffic that nothing reuses.
    const bool streaming = length * pages * width >= packStreamingBytes;
    kernels::packPagesWith(full, packed, width, order, pages, layout, threads, streaming);
}

}  // namespace tripack

#endif  // TRIPACK_PACK_PAGES_H
