// The pack kernel: the upper triangle of an n-by-n column-major matrix, column
// by column, into its packed vector.
//
// Column j's run of j + 1 elements is contiguous in both arrays, so each run
// is one block copy and the output is written strictly in order. Elements move
// as bit patterns (memcpy or SSE2 moves, never floating-point arithmetic).
#ifndef TRIPACK_PACK_KERNEL_H
#define TRIPACK_PACK_KERNEL_H

#include "gateway/width_named_limits.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {

// Elements move as bit patterns: a copy through memcpy never passes a value
// through a floating-point register, where an x87 load would quiet a
// signalling NaN.
template <typename Element>
inline void copyElements(const Element* from, Element* to, std::int32_t count) {
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(Element));
}

namespace kernels {

// Writes the upper triangle of the n-by-n column-major matrix `full` into
// `packed`. Column j's run of j + 1 elements is contiguous in both arrays, so
// each run is a single block copy; the output is written strictly in order.
template <typename Element>
void packByColumns(const Element* full, Element* packed, std::int32_t order) {
    std::int32_t position = 0;
    std::int32_t columnBase = 0;
    for (std::int32_t column = 0; column <= order - 1; ++column) {
        copyElements(full + columnBase, packed + position, column + 1);
        position += column + 1;
        columnBase += order;
    }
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

// The same copy for outputs far larger than the caches: the output is one
// sequential stream, so its 16-byte chunks go out as non-temporal stores and
// skip the read of each output line that an ordinary store costs. Only the
// chunk at each end of a column's run is stored ordinarily.
template <typename Element>
void packStreaming(const Element* full, Element* packed, std::int32_t order) {
    std::int32_t position = 0;
    std::int32_t columnBase = 0;
    for (std::int32_t column = 0; column <= order - 1; ++column) {
        streamBytes(reinterpret_cast<const unsigned char*>(full + columnBase),
                    reinterpret_cast<unsigned char*>(packed + position),
                    static_cast<std::size_t>(column + 1) * sizeof(Element));
        position += column + 1;
        columnBase += order;
    }
    _mm_sfence();
}
#endif

}  // namespace kernels

// Streams the packed output from this many bytes on: below it, ordinary
// stores ran as fast or faster in bench/kernel_bench.
#ifndef TRIPACK_PACK_STREAMING_BYTES
#define TRIPACK_PACK_STREAMING_BYTES (128u << 20)
#endif

template <typename Element>
void packUpperTriangle(const Element* full, Element* packed, std::int32_t order) {
#if defined(TRIPACK_HAVE_SSE2)
    const auto bytes = static_cast<std::size_t>(packedLength(order)) * sizeof(Element);
    if (bytes >= TRIPACK_PACK_STREAMING_BYTES) {
        kernels::packStreaming(full, packed, order);
        return;
    }
#endif
    kernels::packByColumns(full, packed, order);
}

// The same, reading full element i at full[i * stride]: with stride 2, the
// real parts of interleaved complex data, in place. The output is still
// written strictly in order.
template <typename Element>
void packUpperTriangleStrided(const Element* full, std::ptrdiff_t stride, Element* packed, std::int32_t order) {
    if (stride == 1) {
        packUpperTriangle(full, packed, order);
        return;
    }
    Element* to = packed;
    for (std::int32_t column = 0; column < order; ++column) {
        const Element* from = full + static_cast<std::ptrdiff_t>(column) * order * stride;
        for (std::int32_t row = 0; row <= column; ++row) copyElements(from + row * stride, to++, 1);
    }
}

}  // namespace tripack

#endif  // TRIPACK_PACK_KERNEL_H
