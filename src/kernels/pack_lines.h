// The pack walk's line moves, one set per instruction set, on raw bytes:
//   streamLine(from, to)   one whole 64-byte line from `from` (any
//                          alignment) to the aligned line at `to`, with
//                          non-temporal stores
//   copyPart(from, to, n)  n < 64 bytes, with ordinary loads and stores of
//                          those bytes alone
//   finish()               after the last streamed line
// SSE2 moves a line in four registers, AVX2 in two and AVX-512 in one, and
// AVX-512 moves a part of a line under a byte mask instead of calling
// memcpy; each wide set's code is taken only where the module found it when
// it loaded.
#ifndef TRIPACK_PACK_LINES_H
#define TRIPACK_PACK_LINES_H

#include "kernels/streamed_lines.h"
#include "kernels/vector_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace kernels {

#if defined(TRIPACK_HAVE_SSE2)
struct Sse2PackLines {
    static void streamLine(const unsigned char* from, unsigned char* to) { tripack::streamLine(from, to); }
    static void copyPart(const unsigned char* from, unsigned char* to, std::size_t bytes) {
        std::memcpy(to, from, bytes);
    }
    static void finish() { _mm_sfence(); }
};
#endif

#if defined(TRIPACK_HAVE_WIDE_X86)
struct Avx2PackLines : Sse2PackLines {
    TRIPACK_AVX2_FUNCTION static void streamLine(const unsigned char* from, unsigned char* to) {
        streamLineAvx2(from, to);
    }
};

struct Avx512PackLines : Sse2PackLines {
    TRIPACK_AVX512_FUNCTION static void streamLine(const unsigned char* from, unsigned char* to) {
        streamLineAvx512(from, to);
    }
    // A masked load reads, and a masked store writes, only the bytes of the
    // mask: nothing outside either array is touched.
    TRIPACK_AVX512_FUNCTION static void copyPart(const unsigned char* from, unsigned char* to, std::size_t bytes) {
        const __mmask64 mask = (std::uint64_t{1} << bytes) - 1;
        _mm512_mask_storeu_epi8(to, mask, _mm512_maskz_loadu_epi8(mask, from));
    }
};
#endif

}  // namespace kernels
}  // namespace tripack

#endif  // TRIPACK_PACK_LINES_H
