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
// ordinarily. The AVX2 and AVX-512 moves are in unpack_wide_moves.h.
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
