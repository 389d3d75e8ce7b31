// The general pack and unpack kernels, as the gateways call them: compiled
// once, in pack_walk.cpp and unpack_walk.cpp, with the walks of every
// instruction set behind them (pack_walk.h, unpack_walk.h).
#ifndef TRIPACK_PAGE_KERNELS_H
#define TRIPACK_PAGE_KERNELS_H

#include "kernels/packed_layout.h"

#include <cstddef>

namespace tripack {

// Packs `pages` pages of `order` rows and columns from `full` into `packed`,
// each page's packed vector after the one before, on `threads` threads.
void packPages(const void* full, void* packed, std::size_t width, std::size_t order, std::size_t pages, Layout layout,
               unsigned threads);

// Unpacks `pages` packed vectors of `order`, each after the one before in
// `packed`, into as many n-by-n pages of `full`, on up to `threads` threads.
void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages, Layout layout,
                 bool conjugateMirror, const void* diagonalValue, unsigned threads);

}  // namespace tripack

#endif  // TRIPACK_PAGE_KERNELS_H
