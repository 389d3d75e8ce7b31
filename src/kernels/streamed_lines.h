// One 64-byte line from `from` (any alignment) to the line at `to` with
// non-temporal stores, in the registers of each wide x86-64 set, as
// vector_support.h's streamLine does in SSE2's: a whole line written this
// way is never read first. Each is called only where the module found its
// set when it loaded.
#ifndef TRIPACK_STREAMED_LINES_H
#define TRIPACK_STREAMED_LINES_H

#include "kernels/vector_support.h"

namespace tripack {

#if defined(TRIPACK_HAVE_WIDE_X86)
TRIPACK_AVX2_FUNCTION inline void streamLineAvx2(const void* from, void* to) {
    const auto* source = static_cast<const __m256i*>(from);
    auto* target = static_cast<__m256i*>(to);
    const __m256i low = _mm256_loadu_si256(source);
    const __m256i high = _mm256_loadu_si256(source + 1);
    _mm256_stream_si256(target, low);
    _mm256_stream_si256(target + 1, high);
}

TRIPACK_AVX512_FUNCTION inline void streamLineAvx512(const void* from, void* to) {
    _mm512_stream_si512(static_cast<__m512i*>(to), _mm512_loadu_si512(from));
}
#endif

}  // namespace tripack

#endif  // TRIPACK_STREAMED_LINES_H
