// The general unpack kernel: each column of a T-by-K packed array into a
// full n-by-n page, in any layout of packed_layout.h, for elements of 1, 2,
// 4, 8 or 16 bytes, moved as bytes.
//
// The mirror of a kept element is the element itself, or, for Hermitian
// pages, the element with its top bit flipped: on a little-endian machine the
// sign of the imaginary part of an interleaved complex element, or the sign
// of each element of a separate imaginary array. Without the diagonal in the
// layout, every diagonal element is `diagonalValue`, `width` bytes.
//
// Every layout and width takes the panel walk of unpack_panels.h, with the
// moves of unpack_moves.h: SSE2's where the output lies on the elements'
// grid, NEON's on ARM64, and the portable ones elsewhere. Neighbouring
// panels go together in groups, a block of rows at a time: the runs of a
// block's rows for every panel of the group lie on the same few hundred
// pages of input, so each page is looked up once per group rather than once
// per panel.
//
// Threads take panel groups from a shared count; every group writes the
// same output elements whichever thread takes it, so the result is the same
// for any thread count.
#ifndef TRIPACK_UNPACK_PAGES_H
#define TRIPACK_UNPACK_PAGES_H

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/unpack_panels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

// A group of neighbouring panels, walked one block of rows at a time, each
// panel's staged rows in the block in turn: the panels' runs in a block lie
// on the same pages of input, which stay in the TLB for the whole block.
template <typename Moves, std::size_t width>
void unpackPanelGroup(const PageWalk& page, std::size_t firstPanel, std::size_t groupPanels, Staging<width>& stage,
                      GroupCarry<width>& carry) {
    constexpr std::size_t columns = Shape<width>::columns;
    const std::size_t order = page.order;
    PanelPlace<width> panels[Shape<width>::groupPanels];
    std::size_t count = 0;
    for (; count < groupPanels && (firstPanel + count) * columns < order; ++count) {
        panels[count] = placePanel<width>(page, (firstPanel + count) * columns);
        beginPanel<Moves>(page, panels[count], carry[count]);
    }
    if (count == 0) return;
    // A lone panel gains nothing from blocks.
    const std::size_t rowsPerBlock = count > 1 ? unpackBlockRows : order;
    for (std::size_t block = panels[0].stagedBegin / rowsPerBlock * rowsPerBlock; block < order;
         block += rowsPerBlock) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t firstRow = std::max(block, panels[k].stagedBegin);
            const std::size_t endRow = std::min(block + rowsPerBlock, panels[k].stagedEnd);
            if (firstRow < endRow) unpackStagedRows<Moves>(page, panels[k], stage, carry[k], firstRow, endRow);
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (panels[k].stagedEnd < order) writeKeptRows<Moves>(page, panels[k], panels[k].stagedEnd, order);
    }
}

// Threads take the pages' panel groups one at a time from a shared count,
// in order, so that a thread the machine runs slower takes fewer and none
// waits long on the others.
struct GroupClaims {
    std::atomic<std::size_t> next{0};
    std::size_t groups;
    std::size_t items;

    GroupClaims(std::size_t groups_, std::size_t pages) : groups(groups_), items(groups_ * pages) {}
    bool claim(std::size_t& page, std::size_t& group) {
        const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= items) return false;
        page = k / groups;
        group = k % groups;
        return true;
    }
    unsigned threadsFor(unsigned threads) const {
        return static_cast<unsigned>(
            std::clamp<std::size_t>(std::min<std::size_t>(threads, items), 1, fillThreadLimit));
    }
};

// Panels per group: as many as carry fits, while every thread still has a
// few groups to claim.
template <std::size_t width>
std::size_t panelsPerGroup(std::size_t panels, std::size_t pages, unsigned threads) {
    const std::size_t spread = panels * pages / (std::size_t{threads} * unpackClaimsPerThread);
    return std::clamp<std::size_t>(spread, 1, Shape<width>::groupPanels);
}

template <typename Moves, std::size_t width>
void unpackGeneral(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
    constexpr std::size_t columns = Shape<width>::columns;
    const std::size_t order = page.order;
    const std::size_t panels = (order + columns - 1) / columns;
    const std::size_t groupPanels = panelsPerGroup<width>(panels, pages, threads);
    GroupClaims claims((panels + groupPanels - 1) / groupPanels, pages);
    runRanges(claims.threadsFor(threads), [&](unsigned) {
        alignas(64) Staging<width> stage;
        alignas(64) GroupCarry<width> carry;
        PageWalk own = page;
        std::size_t pageIndex = 0;
        std::size_t group = 0;
        while (claims.claim(pageIndex, group)) {
            own.packed = page.packed + pageIndex * length * width;
            own.full = page.full + pageIndex * order * order * width;
            unpackPanelGroup<Moves, width>(own, group * groupPanels, groupPanels, stage, carry);
        }
        Moves::finish();
    });
}

// The path each output takes.
struct AnyPath {
    template <std::size_t width>
    static void unpack(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
#if defined(TRIPACK_HAVE_SSE2)
        // Whole lines of the output lie on 16-byte boundaries only when its
        // elements do.
        if (reinterpret_cast<std::uintptr_t>(page.full) % std::min<std::size_t>(width, 16) == 0) {
            unpackGeneral<Sse2PageMoves<width>, width>(page, length, pages, threads);
            return;
        }
        unpackGeneral<PortablePageMoves<width>, width>(page, length, pages, threads);
#elif defined(TRIPACK_HAVE_NEON)
        unpackGeneral<NeonPageMoves<width>, width>(page, length, pages, threads);
#else
        unpackGeneral<PortablePageMoves<width>, width>(page, length, pages, threads);
#endif
    }
};

// One path whatever the output, for the tests and benchmarks to take each.
template <template <std::size_t> class Moves>
struct OnePath {
    template <std::size_t width>
    static void unpack(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
        unpackGeneral<Moves<width>, width>(page, length, pages, threads);
    }
};

// The element walk that defines the results, for the widths and orders no
// other walk takes.
inline void unpackByElements(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                             Layout layout, bool conjugateMirror, const void* diagonalValue) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const auto* from = static_cast<const unsigned char*>(packed);
    auto* to = static_cast<unsigned char*>(full);
    for (std::size_t page = 0; page < pages; ++page) {
        const unsigned char* pageFrom = from + page * length * width;
        unsigned char* pageTo = to + page * order * order * width;
        for (std::size_t column = 0; column < order; ++column) {
            for (std::size_t row = 0; row < order; ++row) {
                unsigned char* element = pageTo + (column * order + row) * width;
                if (isStored(row, column, order, layout)) {
                    std::memcpy(element, pageFrom + storedPosition(row, column, order, layout) * width, width);
                } else if (row == column) {
                    std::memcpy(element, diagonalValue, width);
                } else {
                    std::memcpy(element, pageFrom + storedPosition(column, row, order, layout) * width, width);
                    if (conjugateMirror) element[width - 1] ^= 0x80u;
                }
            }
        }
    }
}

// unpackPages on the paths Path chooses.
template <typename Path>
void unpackPagesBy(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                   Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    if (order == 0 || pages == 0) return;
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const bool panelWidth = width == 1 || width == 2 || width == 4 || width == 8 || width == 16;
    if (!panelWidth) {
        unpackByElements(packed, full, width, order, pages, layout, conjugateMirror, diagonalValue);
        return;
    }
    const PageWalk page{static_cast<const unsigned char*>(packed),
                        static_cast<unsigned char*>(full),
                        order,
                        layout,
                        static_cast<unsigned char>(conjugateMirror ? 0x80u : 0u),
                        static_cast<const unsigned char*>(diagonalValue)};
    switch (width) {
        case 1: Path::template unpack<1>(page, length, pages, threads); break;
        case 2: Path::template unpack<2>(page, length, pages, threads); break;
        case 4: Path::template unpack<4>(page, length, pages, threads); break;
        case 8: Path::template unpack<8>(page, length, pages, threads); break;
        default: Path::template unpack<16>(page, length, pages, threads); break;
    }
}

}  // namespace pagewalk

// Unpacks `pages` packed vectors of `order`, each after the one before in
// `packed`, into as many n-by-n pages of `full`, on up to `threads` threads.
inline void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                        Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    pagewalk::unpackPagesBy<pagewalk::AnyPath>(packed, full, width, order, pages, layout, conjugateMirror,
                                               diagonalValue, threads);
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_PAGES_H
