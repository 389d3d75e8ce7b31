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
//
// Small outputs copy each run with memcpy. Large ones stream out as whole
// lines, through the line moves of pack_lines.h for the instruction set the
// module found when it loaded (AVX-512, AVX2 or SSE2; elsewhere the runs are
// copied as for small outputs).
#ifndef TRIPACK_PACK_PAGES_H
#define TRIPACK_PACK_PAGES_H

#include "kernels/pack_lines.h"
#include "kernels/packed_layout.h"
#include "kernels/page_kernels.h"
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
// The first lines of a run, asked for while the run before is copied: the
// hardware's prefetch starts over at each column's run, and the runs are
// short, so without this one thread keeps too few loads in flight across
// the jumps between columns.
inline void prefetchRunStart(const unsigned char* from, std::size_t bytes) {
    const std::size_t ahead = std::min(bytes, packReadAheadBytes);
    for (std::size_t line = 0; line < ahead; line += 64) prefetchToL1(from + line);
}

// A share's output, written in order as whole aligned lines with
// non-temporal stores. A line that runs meet in is assembled whole before it
// is stored: a line streamed in parts costs a read of it where the parts do
// not meet in time. Only a line the share holds part of (its first and last
// lines, where it starts or ends inside one) is stored ordinarily.
template <typename Lines>
class StreamedOutput {
public:
    explicit StreamedOutput(unsigned char* first) : next_(first), lineStart_(first) {}

    // Appends one run, reading ahead within it.
    void append(const unsigned char* from, std::size_t bytes) {
        const std::size_t head = std::min(bytes, (64 - offsetInLine()) % 64);
        stage(from, head);
        from += head;
        bytes -= head;
        for (; bytes >= 64; bytes -= 64, from += 64, next_ += 64) {
            if (bytes >= packReadAheadBytes + 64) prefetchToL1(from + packReadAheadBytes);
            Lines::streamLine(from, next_);
        }
        if (offsetInLine() == 0) lineStart_ = next_;
        stage(from, bytes);
    }

    // Stores what is staged of the last line and fences the streamed ones.
    void finish() {
        const std::size_t staged = offsetInLine();
        if (staged > 0) storeStaged(staged);
        Lines::finish();
    }

private:
    std::size_t offsetInLine() const { return reinterpret_cast<std::uintptr_t>(next_) % 64; }

    // Fewer than 64 bytes, which end at or before the line's end.
    void stage(const unsigned char* from, std::size_t bytes) {
        if (bytes == 0) return;
        Lines::copyPart(from, line_ + offsetInLine(), bytes);
        next_ += bytes;
        if (offsetInLine() == 0) {
            storeStaged(64);
            lineStart_ = next_;
        }
    }

    // The line's first `end` bytes are staged, from lineStart_ on.
    void storeStaged(std::size_t end) {
        unsigned char* line = next_ - end;
        const std::size_t from = static_cast<std::size_t>(lineStart_ - line);
        if (from == 0 && end == 64) {
            Lines::streamLine(line_, line);
        } else {
            Lines::copyPart(line_ + from, lineStart_, end - from);
        }
    }

    alignas(64) unsigned char line_[64];
    unsigned char* next_;
    unsigned char* lineStart_;  // the first byte of the current line that this share writes
};
#endif

// The walk over the runs is inlined into each copy it takes, as the layout
// known at a call site then is: the smallest orders pay for every test per
// run.
#if defined(__GNUC__)
#define TRIPACK_INLINE_RUNS inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define TRIPACK_INLINE_RUNS __forceinline
#else
#define TRIPACK_INLINE_RUNS inline
#endif

// Passes each kept run that output elements first .. last - 1 of all the
// pages' packed vectors come from to copy(from, bytes), in order, each page
// `length` elements long, with the next run's first lines asked for.
template <typename Copy>
TRIPACK_INLINE_RUNS void forEachRun(const unsigned char* full, std::size_t width, std::size_t order, std::size_t length,
                                    Layout layout, std::size_t first, std::size_t last, const Copy& copy) {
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
        if (first + count < last) {
            const std::size_t nextBegin = storedRowBegin(nextColumn, layout);
            const std::size_t nextKept = storedRowEnd(nextColumn, order, layout) - nextBegin;
            prefetchRunStart(full + nextPage * pageBytes + (nextColumn * order + nextBegin) * width,
                             std::min(nextKept, last - first - count) * width);
        }
#endif
        copy(from, count * width);
        first += count;
        position += count;
        column = nextColumn;
        if (nextPage != page) {
            page = nextPage;
            position = 0;
        }
    }
}

// How a share writes output elements first .. last - 1 of all the pages'
// packed vectors, each page `length` elements long.
using ShareWalk = void (*)(const unsigned char* full, unsigned char* packed, std::size_t width, std::size_t order,
                           std::size_t length, Layout layout, std::size_t first, std::size_t last);

// Each run copied whole, with ordinary stores.
inline void copyShare(const unsigned char* full, unsigned char* packed, std::size_t width, std::size_t order,
                      std::size_t length, Layout layout, std::size_t first, std::size_t last) {
    unsigned char* to = packed + first * width;
    forEachRun(full, width, order, length, layout, first, last, [&](const unsigned char* from, std::size_t bytes) {
        std::memcpy(to, from, bytes);
        to += bytes;
    });
}

#if defined(TRIPACK_HAVE_SSE2)
template <typename Lines>
void streamShare(const unsigned char* full, unsigned char* packed, std::size_t width, std::size_t order,
                 std::size_t length, Layout layout, std::size_t first, std::size_t last) {
    StreamedOutput<Lines> output(packed + first * width);
    forEachRun(full, width, order, length, layout, first, last,
               [&](const unsigned char* from, std::size_t bytes) { output.append(from, bytes); });
    output.finish();
}
#endif

#if defined(TRIPACK_HAVE_WIDE_X86)
TRIPACK_AVX2_WALK inline void streamShareAvx2(const unsigned char* full, unsigned char* packed, std::size_t width,
                                              std::size_t order, std::size_t length, Layout layout, std::size_t first,
                                              std::size_t last) {
    streamShare<Avx2PackLines>(full, packed, width, order, length, layout, first, last);
}
TRIPACK_AVX512_WALK inline void streamShareAvx512(const unsigned char* full, unsigned char* packed, std::size_t width,
                                                  std::size_t order, std::size_t length, Layout layout,
                                                  std::size_t first, std::size_t last) {
    streamShare<Avx512PackLines>(full, packed, width, order, length, layout, first, last);
}
#endif

// The streamed walk of an instruction set the build has; the copying one
// for any other, and for the portable set on every processor.
inline ShareWalk shareWalkOf(InstructionSet set) {
    switch (set) {
#if defined(TRIPACK_HAVE_WIDE_X86)
        case InstructionSet::avx512: return streamShareAvx512;
        case InstructionSet::avx2: return streamShareAvx2;
#endif
#if defined(TRIPACK_HAVE_SSE2)
        case InstructionSet::sse2: return streamShare<Sse2PackLines>;
#endif
        default: return copyShare;
    }
}

// packPages on the walk of `set`, for the tests and benchmarks to take
// each one the processor runs.
void packPagesOn(InstructionSet set, const void* full, void* packed, std::size_t width, std::size_t order,
                 std::size_t pages, Layout layout, unsigned threads);

}  // namespace kernels

}  // namespace tripack

#endif  // TRIPACK_PACK_PAGES_H
