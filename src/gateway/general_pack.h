// The gateway of tripack: each n-by-n page of the input, of any numeric or
// logical class, real or complex, into one column of its packed vectors, in
// the layout the options name.
#ifndef TRIPACK_GENERAL_PACK_H
#define TRIPACK_GENERAL_PACK_H

#include "gateway/general_logic.h"
#include "gateway/options.h"
#include "gateway/output.h"
#include "kernels/page_kernels.h"
#include "kernels/parallel_ranges.h"

#include <cstddef>

namespace tripack {

struct Pages {
    std::size_t order;
    std::size_t count;
};

// An n-by-n matrix is one page, an n-by-n-by-K array K pages.
template <typename Call>
Pages squarePages(const Call& call, const ArrayFacts& facts, const Shape& shape) {
    if (shape.count > 3) {
        refuse(call, errorId::tooManyDimensions,
               formatMessage("expected an n-by-n matrix or an n-by-n-by-K array, got %s.",
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    if (shape.extent[0] != shape.extent[1]) {
        refuse(call, errorId::notSquare,
               formatMessage("expected square pages (n-by-n or n-by-n-by-K), got %s.",
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    return {shape.extent[0], shape.count == 3 ? shape.extent[2] : 1};
}

// The T-by-K output. Only an input of no pages can have an order whose
// packed length no size_t counts, or the host's index type: it counts an
// output's extents even beside an extent of 0.
template <typename Call>
Shape packedShapeOrRefuse(const Call& call, const ArrayFacts& facts, const Pages& pages, Layout layout) {
    std::size_t length = 0;
    const bool counted = layoutLength(pages.order, layout.diagonal, length);
    const Shape shape{{length, pages.count}, 2};
    if (!counted || !shape.countFits(Call::largestElementCount)) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected pages whose packed length fits in memory, got %llu-by-%llu-by-%llu %s "
                             "elements.",
                             printable(pages.order), printable(pages.order), printable(pages.count),
                             factsOf(facts.valueClass).name));
    }
    return shape;
}

template <typename Call>
void generalPackGateway(Call& call) {
    const ArrayFacts facts = requireGeneralInput(call, "a square matrix or an array of square pages");
    const Options options = readOptions(call, false);
    const ArrayData input = call.inputData(0);
    const Pages pages = squarePages(call, facts, call.inputShape(0));
    const Shape packedShape = packedShapeOrRefuse(call, facts, pages, options.layout);
    const OutputArrays output = createOutputOrRefuse(call, facts, packedShape);
    if (packedShape.elements() == 0) return;
    const std::size_t width = elementWidth(facts, Call::interleavesComplex);
    const unsigned threads = fillThreadCount(packedShape.elements() * width);
    packPages(input.real, output.real, width, pages.order, pages.count, options.layout, threads);
    if (output.imaginary != nullptr) {
        packPages(input.imaginary, output.imaginary, width, pages.order, pages.count, options.layout, threads);
    }
}

}  // namespace tripack

#endif  // TRIPACK_GENERAL_PACK_H
