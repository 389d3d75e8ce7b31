// The output of every module: created through the host, refused when the
// host could not create it, and advised huge pages before the first write.
#ifndef TRIPACK_OUTPUT_H
#define TRIPACK_OUTPUT_H

#include "gateway/call_interface.h"
#include "gateway/messages.h"
#include "kernels/huge_pages.h"

#include <cstddef>

namespace tripack {

// An output of `shape` whose bytes a size_t counts and whose extents the
// host's index type counts, even where another extent is 0.
template <typename Call>
void requireOutputFits(const Call& call, const ArrayFacts& output, const Shape& shape) {
    std::size_t bytes = 0;
    if (!shape.bytesFit(elementWidth(output, Call::interleavesComplex), bytes)) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected an output whose size in bytes fits in memory, got %s %s elements.",
                             describeShape(shape).text, factsOf(output.valueClass).name));
    }
    if (!shape.countFits(Call::largestElementCount)) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected an output whose extents other than 0 multiply to at most %llu, the host's "
                             "largest index, got %s %s elements.",
                             printable(Call::largestElementCount), describeShape(shape).text,
                             factsOf(output.valueClass).name));
    }
}

// An output of the class and complexity of `output`, of `shape`.
template <typename Call>
OutputArrays createOutputOrRefuse(Call& call, const ArrayFacts& output, const Shape& shape) {
    const OutputArrays created = call.createOutput(output.valueClass, output.complex, shape);
    if (!created.created) {
        refuse(call, errorId::outOfMemory,
               formatMessage("expected to create a %s %s%s output, but the host could not allocate it.",
                             describeShape(shape).text, output.complex ? "complex " : "",
                             factsOf(output.valueClass).name));
    }
    const std::size_t bytes = shape.elements() * elementWidth(output, Call::interleavesComplex);
    adviseHugePages(created.real, bytes);
    if (created.imaginary != nullptr) adviseHugePages(created.imaginary, bytes);
    return created;
}

}  // namespace tripack

#endif  // TRIPACK_OUTPUT_H
