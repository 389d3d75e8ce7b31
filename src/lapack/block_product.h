// Y = A X for a symmetric (or Hermitian) A of order n and an n-by-m X,
// through the host's BLAS, a strip of A (kernels/product_blocks.h) at a
// time: each diagonal block's triangle by ?symm (?hemm), which writes its
// rows of Y, each strip B of an off-diagonal block by two ?gemm, B and its
// mirror, which add to them.
#ifndef TRIPACK_BLOCK_PRODUCT_H
#define TRIPACK_BLOCK_PRODUCT_H

#include "kernels/packed_product_columns.h"
#include "kernels/product_blocks.h"
#include "kernels/product_operands.h"
#include "kernels/step_team.h"
#include "lapack/blas_products.h"
#include "lapack/panel_product.h"

#include <atomic>
#include <cstddef>

namespace tripack::lapack {

// Y += the product of one block (or strip) with X; a diagonal block writes
// its rows.
template <typename T>
void blockTimes(const ProductForm& form, const ProductBlock& block, const T* storage, const T* x, std::size_t columns,
                T* y) {
    const Int m = toInt(columns);
    const Int ld = toInt(form.order);
    const Int rows = toInt(block.rows());
    if (block.diagonal) {
        const char uplo = form.layout.triangle == Triangle::upper ? 'U' : 'L';
        triangleTimes(uplo, form.hermitian, rows, m, storage, rows, x + block.rowBegin, ld, y + block.rowBegin, ld);
        return;
    }
    const Int cols = toInt(block.columns());
    blockTimesAdd('N', rows, m, cols, storage, rows, x + block.columnBegin, ld, y + block.rowBegin, ld);
    blockTimesAdd(form.hermitian ? 'C' : 'T', cols, m, rows, storage, rows, x + block.rowBegin, ld,
                  y + block.columnBegin, ld);
}

// Y = A X, each strip of `blocks` copied into `room` (room for the largest),
// then multiplied. With more than one thread, the team copies each strip
// while the BLAS waits, and the calling thread multiplies it while the team
// waits. The team's threads claim parts of a strip, as many elements each,
// from a shared count: right after a BLAS call its workers still spin on
// some of the processors, and a fixed share on one of those would hold up
// the whole strip.
template <typename T>
void blocksTimes(const ProductForm& form, const ProductBlocks& blocks, const OperandParts& packed, T diagonal,
                 unsigned threads, const T* x, std::size_t columns, T* y, T* room) {
    const std::size_t n = form.order;
    if (n == 0 || columns == 0) return;
    const auto copy = [&](const ProductBlock& block, std::size_t from, std::size_t to) {
        // The products read a diagonal block's stored triangle only, and
        // ?hemm takes the imaginary parts of its diagonal as 0.
        copyStoredRuns<T>(packed, n, form.layout, false, diagonal, block.rowBegin, block.rowEnd, block.columnBegin,
                          from, to, room);
    };
    if (threads <= 1) {
        for (std::size_t step = 0; step < blocks.steps; ++step) {
            const ProductBlock block = blocks.step(step);
            copy(block, block.columnBegin, block.columnEnd);
            blockTimes(form, block, room, x, columns, y);
        }
        return;
    }
    // Every claim of a step is made before the calling thread multiplies it,
    // which starts the count again for the next.
    std::atomic<unsigned> claimed{0};
    const auto share = [&](std::size_t step, unsigned, unsigned members) {
        const ProductBlock block = blocks.step(step);
        const unsigned parts = members * productBlockClaimsPerThread;
        // A diagonal block's columns hold a packed triangle's runs.
        const Layout stored{form.layout.triangle, true};
        const auto start = [&](unsigned part) {
            return block.columnBegin + (block.diagonal ? columnproduct::shareStart(block.columns(), stored, part, parts)
                                                       : block.columns() * part / parts);
        };
        for (unsigned part = claimed.fetch_add(1); part < parts; part = claimed.fetch_add(1)) {
            copy(block, start(part), start(part + 1));
        }
    };
    const auto multiply = [&](std::size_t step) {
        claimed.store(0);
        blockTimes(form, blocks.step(step), room, x, columns, y);
    };
    runSteps(threads, blocks.steps, share, multiply);
}

}  // namespace tripack::lapack

#endif  // TRIPACK_BLOCK_PRODUCT_H
