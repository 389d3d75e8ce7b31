// The moves of the unpack walk, one set per path, on raw bytes:
//   lanes                                      elements per 16-byte register
//   Flip, flipOf(flip)                         `flip` (0 or 0x80) in the form
//                                              transpose takes it
//   storeLine(from, to)                        one whole output line
//   transpose(runs, offset, to, stride, flip)  `lanes` elements from offset
//                                              of each of `lanes` runs into
//                                              `lanes` staged columns
//                                              `stride` bytes apart, the
//                                              top bit of each flipped by
//                                              `flip`
//   finish()                                   after the last store
// The portable path moves one element at a time; SSE2 and NEON transpose
// whole registers with the same interleaving stages, SSE2, AVX2 and AVX-512
// storing lines non-temporally (so only on the elements' grid), NEON
// ordinarily.
#ifndef TRIPACK_UNPACK_MOVES_H
#define TRIPACK_UNPACK_MOVES_H

#include "kernels/vector_support.h"

#include <cstddef>
#include <cstring>

namespace tripack {
namespace pagewalk {

inline constexpr std::size_t lineBytes = 64;

// One element, and its mirror with the top bit flipped when `flip` is 0x80.
template <std::size_t width>
inline void copyElement(const unsigned char* from, unsigned char* to, unsigned char flip) {
    std::memcpy(to, from, width);
    to[width - 1] = static_cast<unsigned char>(to[width - 1] ^ flip);
}

template <std::size_t width>
struct PortablePageMoves {
    static constexpr std::size_t lanes = 1;
    static constexpr bool registerTiles = false;
    using Flip = unsigned char;
    static Flip flipOf(unsigned char flip) { return flip; }
    static void storeLine(const unsigned char* from, unsigned char* to) { std::memcpy(to, from, lineBytes); }
    static void transpose(const unsigned char* const* runs, std::size_t offset, unsigned char* to, std::size_t,
                          Flip flip) {
        copyElement<width>(runs[0] + offset, to, flip);
    }
    static void finish() {}
};

constexpr std::size_t bitReversed(std::size_t value, std::size_t count) {
    std::size_t reversed = 0;
    for (std::size_t bit = 1; bit < count; bit <<= 1) {
        reversed = (reversed << 1) | (value & 1);
        value >>= 1;
    }
    return reversed;
}

// The moves of a path with 16-byte registers, from its Registers:
//   Register, load, store, exclusiveOr   unaligned loads and stores
//   interleaveLow<unit>, interleaveHigh<unit>
//                                        the low or high halves of two
//                                        registers, `unit` bytes from each
//                                        in turn
//   storeLine, finish                    as the moves'
template <typename Registers, std::size_t width>
struct VectorPageMoves {
    using Register = typename Registers::Register;
    static constexpr std::size_t lanes = 16 / width;
    // Whether whole tiles transpose in registers (mirrorLines).
    static constexpr bool registerTiles = false;

    // `flip` in the top byte of every element.
    using Flip = Register;
    static Flip flipOf(unsigned char flip) {
        unsigned char bytes[16] = {};
        for (std::size_t k = width - 1; k < 16; k += width) bytes[k] = flip;
        return Registers::load(bytes);
    }

    static void storeLine(const unsigned char* from, unsigned char* to) { Registers::storeLine(from, to); }

    // Interleaving pairs of registers at units of width, 2 width, ... 8
    // bytes transposes them; the result comes out in bit-reversed order.
    static void transpose(const unsigned char* const* runs, std::size_t offset, unsigned char* to, std::size_t toStride,
                          Flip flip) {
        Register rows[lanes];
        for (std::size_t k = 0; k < lanes; ++k)
            rows[k] = Registers::exclusiveOr(Registers::load(runs[k] + offset), flip);
        interleaveFrom<width>(rows);
        for (std::size_t k = 0; k < lanes; ++k) Registers::store(to + k * toStride, rows[bitReversed(k, lanes)]);
    }

    static void finish() { Registers::finish(); }

private:
    template <std::size_t unit>
    static void interleaveFrom(Register (&rows)[lanes]) {
        if constexpr (unit <= 8) {
            Register next[lanes];
            for (std::size_t k = 0; k < lanes / 2; ++k) {
                next[k] = Registers::template interleaveLow<unit>(rows[2 * k], rows[2 * k + 1]);
                next[k + lanes / 2] = Registers::template interleaveHigh<unit>(rows[2 * k], rows[2 * k + 1]);
            }
            for (std::size_t k = 0; k < lanes; ++k) rows[k] = next[k];
            interleaveFrom<2 * unit>(rows);
        }
    }
};

#if defined(TRIPACK_HAVE_SSE2)
struct Sse2Registers {
    using Register = __m128i;
    static Register load(const unsigned char* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
    static void store(unsigned char* to, Register value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value); }
    static Register exclusiveOr(Register a, Register b) { return _mm_xor_si128(a, b); }

    template <std::size_t unit>
    static Register interleaveLow(Register a, Register b) {
        if constexpr (unit == 1) {
            return _mm_unpacklo_epi8(a, b);
        } else if constexpr (unit == 2) {
            return _mm_unpacklo_epi16(a, b);
        } else if constexpr (unit == 4) {
            return _mm_unpacklo_epi32(a, b);
        } else {
            return _mm_unpacklo_epi64(a, b);
        }
    }
    template <std::size_t unit>
    static Register interleaveHigh(Register a, Register b) {
        if constexpr (unit == 1) {
            return _mm_unpackhi_epi8(a, b);
        } else if constexpr (unit == 2) {
            return _mm_unpackhi_epi16(a, b);
        } else if constexpr (unit == 4) {
            return _mm_unpackhi_epi32(a, b);
        } else {
            return _mm_unpackhi_epi64(a, b);
        }
    }

    // Non-temporal: the output is far larger than what stays cached, and a
    // whole line written this way is never read first.
    static void storeLine(const unsigned char* from, unsigned char* to) { streamLine(from, to); }
    static void finish() { _mm_sfence(); }
};

template <std::size_t width>
using Sse2PageMoves = VectorPageMoves<Sse2Registers, width>;
#endif  // TRIPACK_HAVE_SSE2

#if defined(TRIPACK_HAVE_WIDE_X86)
// The wider sets move whole lines in one or two registers, and transpose
// with SSE2's, in the wider set's encoding where the walk is built for it.
struct Avx2Registers : Sse2Registers {
    TRIPACK_AVX2_FUNCTION static void storeLine(const unsigned char* from, unsigned char* to) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to), low);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 32), high);
    }
};

struct Avx512Registers : Sse2Registers {
    TRIPACK_AVX512_FUNCTION static void storeLine(const unsigned char* from, unsigned char* to) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to), _mm512_loadu_si512(from));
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
    // lines of element k of every stream, from stream shifts[k] on.
    template <std::size_t bandLines>
    TRIPACK_AVX512_FUNCTION static void mirrorLines(const unsigned char* const* runs, std::size_t offset,
                                                    unsigned char* const* to, const std::size_t* shifts,
                                                    unsigned char flip) {
        using Tiles = Avx512Tiles<width>;
        constexpr std::size_t lanes = Tiles::lanes;
        unsigned char top[64] = {};
        for (std::size_t k = width - 1; k < 64; k += width) top[k] = flip;
        const __m512i flips = _mm512_loadu_si512(top);
        typename Tiles::Tile low;
        typename Tiles::Tile high;
        Tiles::load(runs, offset, flips, low);
        Tiles::transpose(low);
        for (std::size_t m = 0; m < bandLines; ++m) {
            Tiles::load(runs + (m + 1) * lanes, offset, flips, high);
            Tiles::transpose(high);
            for (std::size_t k = 0; k < lanes; ++k) {
                const __m512i line = Tiles::window(low[k], high[k], shifts[k]);
                _mm512_stream_si512(reinterpret_cast<__m512i*>(to[k] + m * 64), line);
                low[k] = high[k];
            }
        }
    }
};
#endif  // TRIPACK_HAVE_WIDE_X86

#if defined(TRIPACK_HAVE_NEON)
struct NeonRegisters {
    using Register = uint8x16_t;
    static Register load(const unsigned char* from) { return vld1q_u8(from); }
    static void store(unsigned char* to, Register value) { vst1q_u8(to, value); }
    static Register exclusiveOr(Register a, Register b) { return veorq_u8(a, b); }

    template <std::size_t unit>
    static Register interleaveLow(Register a, Register b) {
        if constexpr (unit == 1) {
            return vzip1q_u8(a, b);
        } else if constexpr (unit == 2) {
            return vreinterpretq_u8_u16(vzip1q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
        } else if constexpr (unit == 4) {
            return vreinterpretq_u8_u32(vzip1q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
        } else {
            return vreinterpretq_u8_u64(vzip1q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
        }
    }
    template <std::size_t unit>
    static Register interleaveHigh(Register a, Register b) {
        if constexpr (unit == 1) {
            return vzip2q_u8(a, b);
        } else if constexpr (unit == 2) {
            return vreinterpretq_u8_u16(vzip2q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
        } else if constexpr (unit == 4) {
            return vreinterpretq_u8_u32(vzip2q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
        } else {
            return vreinterpretq_u8_u64(vzip2q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
        }
    }

    // Ordinary stores, as ARM64 has always taken: no speed is measured
    // there, so nothing has chosen non-temporal ones.
    static void storeLine(const unsigned char* from, unsigned char* to) {
        for (std::size_t k = 0; k < lineBytes; k += 16) vst1q_u8(to + k, vld1q_u8(from + k));
    }
    static void finish() {}
};

template <std::size_t width>
using NeonPageMoves = VectorPageMoves<NeonRegisters, width>;
#endif  // TRIPACK_HAVE_NEON

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_MOVES_H
