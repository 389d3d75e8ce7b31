// The unpack walk's moves for AVX2 and AVX-512, built where
// vector_support.h has them, each in functions of its own target.
#ifndef TRIPACK_UNPACK_WIDE_MOVES_H
#define TRIPACK_UNPACK_WIDE_MOVES_H

#include "kernels/streamed_lines.h"
#include "kernels/unpack_moves.h"
#include "kernels/vector_support.h"

#include <cstddef>

#if defined(TRIPACK_HAVE_WIDE_X86)
namespace tripack {
namespace pagewalk {

// The wider sets move whole lines in one or two registers, and transpose
// with SSE2's, in the wider set's encoding where the walk is built for it.
struct Avx2Registers : Sse2Registers {
    TRIPACK_AVX2_FUNCTION static void storeLine(const unsigned char* from, unsigned char* to) {
        streamLineAvx2(from, to);
    }
};

struct Avx512Registers : Sse2Registers {
    TRIPACK_AVX512_FUNCTION static void storeLine(const unsigned char* from, unsigned char* to) {
        streamLineAvx512(from, to);
    }
};

template <std::size_t width>
using Avx2PageMoves = VectorPageMoves<Avx2Registers, width>;

// A line of 4- or 8-byte elements in one register, transposed in registers
// a whole tile at a time: a line of rows of `lanes` streams.
template <std::size_t width>
struct Avx512Tiles {
    static constexpr std::size_t lanes = 64 / width;
    using Tile = __m512i[lanes];

    TRIPACK_AVX512_FUNCTION static void load(const unsigned char* const* runs, std::size_t offset, __m512i flip,
                                             Tile& rows) {
        for (std::size_t k = 0; k < lanes; ++k) {
            rows[k] = _mm512_xor_si512(_mm512_loadu_si512(runs[k] + offset), flip);
        }
    }

    // Interleaving elements, then pairs, then 16-byte quarters twice: row k
    // of the result is element k of every row.
    TRIPACK_AVX512_FUNCTION static void transpose(Tile& rows) {
        if constexpr (width == 8) {
            __m512i pairs[8];
            for (std::size_t k = 0; k < 8; k += 2) {
                pairs[k] = _mm512_unpacklo_epi64(rows[k], rows[k + 1]);
                pairs[k + 1] = _mm512_unpackhi_epi64(rows[k], rows[k + 1]);
            }
            quarters(pairs, rows);
        } else {
            __m512i pairs[16];
            __m512i fours[16];
            for (std::size_t k = 0; k < 16; k += 2) {
                pairs[k] = _mm512_unpacklo_epi32(rows[k], rows[k + 1]);
                pairs[k + 1] = _mm512_unpackhi_epi32(rows[k], rows[k + 1]);
            }
            for (std::size_t k = 0; k < 16; k += 4) {
                fours[k] = _mm512_unpacklo_epi64(pairs[k], pairs[k + 2]);
                fours[k + 1] = _mm512_unpackhi_epi64(pairs[k], pairs[k + 2]);
                fours[k + 2] = _mm512_unpacklo_epi64(pairs[k + 1], pairs[k + 3]);
                fours[k + 3] = _mm512_unpackhi_epi64(pairs[k + 1], pairs[k + 3]);
            }
            quarters(fours, rows);
        }
    }

    // Elements shift .. shift + lanes - 1 of low followed by high.
    TRIPACK_AVX512_FUNCTION static __m512i window(__m512i low, __m512i high, std::size_t shift) {
        if constexpr (width == 8) {
            const __m512i index = _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0),
                                                   _mm512_set1_epi64(static_cast<long long>(shift)));
            return _mm512_permutex2var_epi64(low, index, high);
        } else {
            const __m512i index =
                _mm512_add_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                                 _mm512_set1_epi32(static_cast<int>(shift)));
            return _mm512_permutex2var_epi32(low, index, high);
        }
    }

private:
    // The last two stages, over rows whose quarters each hold a square of
    // elements of neighbouring rows.
    TRIPACK_AVX512_FUNCTION static void quarters(const __m512i (&from)[lanes], Tile& rows) {
        constexpr std::size_t half = lanes / 2;
        constexpr std::size_t step = lanes / 4;
        __m512i mixed[lanes];
        for (std::size_t m = 0; m < step; ++m) {
            for (std::size_t h = 0; h < 2; ++h) {
                const __m512i a = from[h * half + m];
                const __m512i b = from[h * half + step + m];
                mixed[h * half + m] = _mm512_shuffle_i64x2(a, b, 0x88);
                mixed[h * half + step + m] = _mm512_shuffle_i64x2(a, b, 0xDD);
            }
        }
        for (std::size_t m = 0; m < step; ++m) {
            for (std::size_t h = 0; h < 2; ++h) {
                const __m512i a = mixed[h * step + m];
                const __m512i b = mixed[half + h * step + m];
                rows[h * step + m] = _mm512_shuffle_i64x2(a, b, 0x88);
                rows[half + h * step + m] = _mm512_shuffle_i64x2(a, b, 0xDD);
            }
        }
    }
};

template <std::size_t width>
struct Avx512PageMoves : VectorPageMoves<Avx512Registers, width> {
    static constexpr bool registerTiles = width == 4 || width == 8;

    // The lines of a tile of rows `offset` .. of streams runs[0 ..
    // bandLines * lanes + lanes - 1], transposed: to[k] gets bandLines
    // lines of element k of every stream, from stream shifts[k] on. Where
    // every shift is `lanes` (`onLines`), the lines start with the band's
    // own streams, and the first `lanes` are not read. `straight`, unless
    // null, takes a line of each band stream (straight[j] for stream lanes
    // + j), the line that starts straightBack[j] bytes before `offset`,
    // cached by this tile's loads and the tile's before.
    template <std::size_t bandLines, bool onLines>
    TRIPACK_AVX512_FUNCTION static void mirrorLines(const unsigned char* const* runs, std::size_t offset,
                                                    unsigned char* const* to, const std::size_t* shifts,
                                                    unsigned char flip, unsigned char* const* straight,
                                                    const std::size_t* straightBack) {
        using Tiles = Avx512Tiles<width>;
        constexpr std::size_t lanes = Tiles::lanes;
        unsigned char top[64] = {};
        for (std::size_t k = width - 1; k < 64; k += width) top[k] = flip;
        const __m512i flips = _mm512_loadu_si512(top);
        typename Tiles::Tile high;
        if constexpr (onLines) {
            static_cast<void>(shifts);
            static_cast<void>(straightBack);
            for (std::size_t m = 0; m < bandLines; ++m) {
                for (std::size_t k = 0; k < lanes; ++k) {
                    const __m512i rowLine = _mm512_loadu_si512(runs[(m + 1) * lanes + k] + offset);
                    if (straight != nullptr) {
                        _mm512_stream_si512(reinterpret_cast<__m512i*>(straight[m * lanes + k]), rowLine);
                    }
                    high[k] = _mm512_xor_si512(rowLine, flips);
                }
                Tiles::transpose(high);
                for (std::size_t k = 0; k < lanes; ++k) {
                    _mm512_stream_si512(reinterpret_cast<__m512i*>(to[k] + m * 64), high[k]);
                }
            }
        } else {
            typename Tiles::Tile low;
            Tiles::load(runs, offset, flips, low);
            Tiles::transpose(low);
            for (std::size_t m = 0; m < bandLines; ++m) {
                if (straight != nullptr) {
                    for (std::size_t k = 0; k < lanes; ++k) {
                        const std::size_t j = m * lanes + k;
                        const __m512i rowLine = _mm512_loadu_si512(runs[lanes + j] + offset - straightBack[j]);
                        _mm512_stream_si512(reinterpret_cast<__m512i*>(straight[j]), rowLine);
                    }
                }
                Tiles::load(runs + (m + 1) * lanes, offset, flips, high);
                Tiles::transpose(high);
                for (std::size_t k = 0; k < lanes; ++k) {
                    const __m512i line = Tiles::window(low[k], high[k], shifts[k]);
                    _mm512_stream_si512(reinterpret_cast<__m512i*>(to[k] + m * 64), line);
                    low[k] = high[k];
                }
            }
        }
    }
};
}  // namespace pagewalk
}  // namespace tripack
#endif  // TRIPACK_HAVE_WIDE_X86

#endif  // TRIPACK_UNPACK_WIDE_MOVES_H
