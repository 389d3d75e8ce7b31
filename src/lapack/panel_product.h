// Y = A X for a symmetric (or Hermitian) A of order n and an n-by-m X,
// through the host's BLAS: a panel of a few columns of A at a time, copied
// whole from the packed form (kernels/product_operands.h), through the
// general products (?gemm, and ?gemv for one column), which read the packed
// vector once for every column of X together.
#ifndef TRIPACK_PANEL_PRODUCT_H
#define TRIPACK_PANEL_PRODUCT_H

#include "kernels/packed_layout.h"
#include "kernels/product_operands.h"
#include "kernels/step_team.h"
#include "lapack/blas_products.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace tripack::lapack {

// The largest order whose packed length the Fortran integer counts.
constexpr std::size_t largestPackedOrder() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    unsigned long long low = 0;
    unsigned long long high = 1ull << 32;
    while (low < high) {
        const unsigned long long middle = low + (high - low + 1) / 2;
        if (middle / 2 * (middle + 1) + (middle % 2) * ((middle + 1) / 2) <= largest) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return static_cast<std::size_t>(low);
}

// The most elements of X (or Y) one call may pass: what the Fortran integer
// counts.
constexpr std::size_t largestBlasElements() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    return largest > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                             : static_cast<std::size_t>(largest);
}

struct ProductForm {
    std::size_t order;
    Layout layout;
    bool hermitian;  // complex A is Hermitian, else complex symmetric
};

inline Int toInt(std::size_t value) { return static_cast<Int>(value); }

// Y += A(:, first .. end - 1) X(first .. end - 1, :) and its mirror for
// the panel of those columns (kernels/product_operands.h): the rows the
// panel holds times the panel's rows of X, and the panel's rows off the
// diagonal block, transposed, times the other rows of X.
template <typename T>
void panelTimesAdd(const ProductForm& form, std::size_t first, std::size_t end, const T* panel, const T* x,
                   std::size_t columns, T* y) {
    const std::size_t n = form.order;
    const bool upper = form.layout.triangle == Triangle::upper;
    const PanelRows rows = panelRowsOf(first, end, n, form.layout.triangle);
    const Int lead = toInt(rows.count);
    const Int b = toInt(end - first);
    const Int m = toInt(columns);
    const Int ldx = toInt(n);
    const char mirror = form.hermitian ? 'C' : 'T';
    const std::size_t mirrorRows = upper ? first : n - end;
    const T* mirrored = upper ? panel : panel + (end - first);
    const T* xMirrored = upper ? x : x + end;
    if (columns == 1) {
        blockTimesVectorAdd('N', lead, b, panel, lead, x + first, y + rows.begin);
        if (mirrorRows > 0) blockTimesVectorAdd(mirror, b, toInt(mirrorRows), mirrored, lead, xMirrored, y + first);
    } else {
        blockTimesAdd('N', lead, m, b, panel, lead, x + first, ldx, y + rows.begin, ldx);
        if (mirrorRows > 0)
            blockTimesAdd(mirror, b, m, toInt(mirrorRows), mirrored, lead, xMirrored, ldx, y + first, ldx);
    }
}

// Y = A X, a panel of `width` columns of A at a time, `panel` room for the
// largest: each panel copied whole, then multiplied. With more than one
// thread, the team copies each panel while the BLAS waits, and the calling
// thread multiplies it while the team waits.
template <typename T>
void panelTimes(const ProductForm& form, const OperandParts& packed, T diagonal, std::size_t width, unsigned threads,
                const T* x, std::size_t columns, T* y, T* panel) {
    const std::size_t n = form.order;
    std::memset(static_cast<void*>(y), 0, n * columns * sizeof(T));
    if (columns == 0 || n == 0) return;
    const std::size_t panels = (n + width - 1) / width;
    const auto bounds = [&](std::size_t step, std::size_t& first, std::size_t& end) {
        first = step * width;
        end = std::min(n, first + width);
    };
    if (threads <= 1) {
        for (std::size_t step = 0; step < panels; ++step) {
            std::size_t first, end;
            bounds(step, first, end);
            copyPanel<T>(packed, n, form.layout, form.hermitian, diagonal, first, end, panel);
            panelTimesAdd(form, first, end, panel, x, columns, y);
        }
        return;
    }
    const auto share = [&](std::size_t step, unsigned member, unsigned members) {
        std::size_t first, end;
        bounds(step, first, end);
        const std::size_t count = end - first;
        const std::size_t from = first + count * member / members;
        const std::size_t to = first + count * (member + 1) / members;
        copyPanelColumns<T>(packed, n, form.layout, form.hermitian, diagonal, first, end, from, to, panel);
    };
    const auto alone = [&](std::size_t step) {
        std::size_t first, end;
        bounds(step, first, end);
        mirrorPanelBlock(n, form.layout.triangle, form.hermitian, first, end, panel);
        panelTimesAdd(form, first, end, panel, x, columns, y);
    };
    runSteps(threads, panels, share, alone);
}

}  // namespace tripack::lapack

#endif  // TRIPACK_PANEL_PRODUCT_H
