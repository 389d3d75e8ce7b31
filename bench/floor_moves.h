// The floor of each direction: the least any kernel of it can do on the same
// buffers. Every line it must read is read once, and every byte it must
// write is written once, as whole aligned 64-byte lines with non-temporal
// stores, nothing rearranged between (only the output's partial lines at its
// two ends take ordinary stores). On t threads the same reads and writes go
// in t contiguous shares of equal size.
//
// The lines move with AVX2 where the processor has it, SSE2 elsewhere; the
// floors are written for x86-64 alone, and the benchmarks leave their rows
// out elsewhere.
#ifndef TRIPACK_FLOOR_MOVES_H
#define TRIPACK_FLOOR_MOVES_H

#include "floor_reads.h"
#include "kernels/parallel_ranges.h"
#include "kernels/streamed_lines.h"
#include "kernels/vector_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(TRIPACK_HAVE_SSE2)
#include <immintrin.h>

namespace floormoves {

inline unsigned char* firstWholeLine(unsigned char* bytes) {
    return bytes + (64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64;
}

// An output's whole aligned lines, with its partial lines at both ends
// stored ordinarily (with any value: a floor's output means nothing).
struct OutputLines {
    unsigned char* first;
    std::size_t count;
};

inline OutputLines wholeLinesOf(unsigned char* bytes, std::size_t size) {
    unsigned char* first = firstWholeLine(bytes);
    const auto head = static_cast<std::size_t>(first - bytes);
    if (head >= size) {
        std::memset(bytes, 0, size);
        return {first, 0};
    }
    const std::size_t count = (size - head) / 64;
    std::memset(bytes, 0, head);
    std::memset(first + count * 64, 0, size - head - count * 64);
    return {first, count};
}

// Whole lines moved with 16-byte or 32-byte non-temporal stores. The floors'
// bodies take one of these and are inlined into a function compiled for its
// instructions.
#define TRIPACK_FLOOR_INLINE inline __attribute__((always_inline))

struct Sse2Lines {
    static void stream(const unsigned char* from, unsigned char* to) { tripack::streamLine(from, to); }
    static void streamTwice(const unsigned char* from, unsigned char* first, unsigned char* second) {
        const auto* source = reinterpret_cast<const __m128i*>(from);
        const __m128i parts[4] = {_mm_loadu_si128(source), _mm_loadu_si128(source + 1), _mm_loadu_si128(source + 2),
                                  _mm_loadu_si128(source + 3)};
        for (const auto to : {first, second}) {
            for (int part = 0; part < 4; ++part) _mm_stream_si128(reinterpret_cast<__m128i*>(to) + part, parts[part]);
        }
    }
};

struct Avx2Lines {
    __attribute__((target("avx2"))) static void stream(const unsigned char* from, unsigned char* to) {
        tripack::streamLineAvx2(from, to);
    }
    __attribute__((target("avx2"))) static void streamTwice(const unsigned char* from, unsigned char* first,
                                                            unsigned char* second) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        for (const auto to : {first, second}) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to), low);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 32), high);
        }
    }
};

inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Share `index` of `parts` equal shares of `total` things starts here.
inline std::size_t shareStart(std::size_t index, unsigned parts, std::size_t total) {
    return total / parts * index + total % parts * index / parts;
}

// Input lines first .. last - 1 of unpackFloor, those before `twice` twice.
template <typename Lines>
TRIPACK_FLOOR_INLINE void unpackFloorLines(const unsigned char* packed, unsigned char* lines, std::size_t twice,
                                           std::size_t first, std::size_t last) {
    for (std::size_t line = first; line < last; ++line) {
        const unsigned char* from = packed + line * 64;
        if (line < twice) {
            Lines::streamTwice(from, lines + 2 * line * 64, lines + (2 * line + 1) * 64);
        } else {
            Lines::stream(from, lines + (twice + line) * 64);
        }
    }
    _mm_sfence();
}

__attribute__((target("avx2"))) inline void unpackFloorLinesAvx2(const unsigned char* packed, unsigned char* lines,
                                                                 std::size_t twice, std::size_t first,
                                                                 std::size_t last) {
    unpackFloorLines<Avx2Lines>(packed, lines, twice, first, last);
}

// Unpacking reads the packed input once, line by line, and stores each of
// its first lines twice in a row and the rest once, as many lines stored
// twice as fill the order-by-order output: as an unpack stores every packed
// element twice but the diagonal.
inline void unpackFloor(const unsigned char* packed, std::size_t packedBytes, unsigned char* full,
                        std::size_t fullBytes, unsigned threads) {
    const OutputLines out = wholeLinesOf(full, fullBytes);
    const std::size_t inputLines = packedBytes / 64 < out.count ? packedBytes / 64 : out.count;
    const std::size_t twice = out.count - inputLines < inputLines ? out.count - inputLines : inputLines;
    // Only at the smallest orders, where the packed input's partial line counts.
    std::memset(out.first + (twice + inputLines) * 64, 0, (out.count - twice - inputLines) * 64);
    tripack::runRanges(threads, [&](unsigned share) {
        const std::size_t first = shareStart(share, threads, inputLines);
        const std::size_t last = shareStart(share + 1, threads, inputLines);
        if (hasAvx2()) {
            unpackFloorLinesAvx2(packed, out.first, twice, first, last);
        } else {
            unpackFloorLines<Sse2Lines>(packed, out.first, twice, first, last);
        }
    });
}

// Packing reads every line that holds part of a column's rows 0 .. j and
// streams out a line of the packed output as soon as the columns read so
// far have filled it. It asks for the lines this far ahead within a column,
// and for the next column's first ones as it starts a column: the
// hardware's prefetch starts over at each column.
inline constexpr std::size_t packFloorBytesAhead = 1024;

struct PackFloor {
    const unsigned char* full;
    std::size_t fullBytes;
    std::size_t order;
    std::size_t width;
    OutputLines out;
    std::size_t head;  // output bytes before out.first

    // The output lines filled once columns 0 .. column - 1 are read.
    std::size_t linesFilledBefore(std::size_t column) const {
        const std::size_t filled = column * (column + 1) / 2 * width;
        if (filled < head) return 0;
        const std::size_t lines = (filled - head) / 64;
        return lines < out.count ? lines : out.count;
    }

    // The lines that hold part of the column's rows, from an aligned address.
    std::uintptr_t firstLine(std::size_t column) const {
        const auto run = reinterpret_cast<std::uintptr_t>(full) + floorreads::upperRunStart(column, order, width);
        return run - run % 64;
    }
    std::size_t lineCount(std::size_t column) const {
        const auto run = reinterpret_cast<std::uintptr_t>(full) + floorreads::upperRunStart(column, order, width);
        return (run % 64 + floorreads::upperRunBytes(column, width) + 63) / 64;
    }

    template <typename Lines>
    TRIPACK_FLOOR_INLINE void columnsWith(std::size_t first, std::size_t last) const {
        const auto begin = reinterpret_cast<std::uintptr_t>(full);
        const std::uintptr_t end = begin + fullBytes;
        constexpr std::size_t linesAhead = packFloorBytesAhead / 64;
        const unsigned char* latest = nullptr;  // the last whole line read
        __m128i unstored = _mm_setzero_si128();
        std::size_t next = linesFilledBefore(first);
        for (std::size_t column = first; column < last; ++column) {
            const std::size_t filled = linesFilledBefore(column + 1);
            const std::uintptr_t lines = firstLine(column);
            const std::size_t count = lineCount(column);
            if (column + 1 < order) {
                const std::uintptr_t nextLines = firstLine(column + 1);
                const std::size_t nextCount = lineCount(column + 1);
                for (std::size_t line = 0; line < linesAhead && line < nextCount; ++line) {
                    _mm_prefetch(reinterpret_cast<const char*>(nextLines + line * 64), _MM_HINT_T0);
                }
            }
            if (lines < begin || lines + count * 64 > end) {  // the buffer's partial lines, read as bytes
                for (std::size_t line = 0; line < count; ++line) {
                    const std::uintptr_t at = lines + line * 64;
                    floorreads::sink = *reinterpret_cast<const volatile unsigned char*>(at < begin ? begin : at);
                }
            } else {
                const std::size_t streamed = filled - next < count ? filled - next : count;
                const auto* line = reinterpret_cast<const unsigned char*>(lines);
                for (std::size_t done = 0; done < streamed; ++done, line += 64) {
                    if (done + linesAhead < count) {
                        _mm_prefetch(reinterpret_cast<const char*>(line + linesAhead * 64), _MM_HINT_T0);
                    }
                    Lines::stream(line, out.first + next++ * 64);
                }
                for (std::size_t done = streamed; done < count; ++done, line += 64) {
                    unstored = _mm_xor_si128(unstored, _mm_load_si128(reinterpret_cast<const __m128i*>(line)));
                }
                latest = line - 64;
            }
            for (; next < filled; ++next) {  // only next to the buffer's partial lines
                if (latest == nullptr) {
                    std::memset(out.first + next * 64, 0, 64);
                } else {
                    Lines::stream(latest, out.first + next * 64);
                }
            }
        }
        _mm_sfence();
        floorreads::sink = static_cast<std::uint32_t>(_mm_cvtsi128_si32(unstored));
    }

    __attribute__((target("avx2"))) void columnsAvx2(std::size_t first, std::size_t last) const {
        columnsWith<Avx2Lines>(first, last);
    }
    void columns(std::size_t first, std::size_t last) const {
        if (hasAvx2()) {
            columnsAvx2(first, last);
        } else {
            columnsWith<Sse2Lines>(first, last);
        }
    }
};

// The columns split where the output they fill splits evenly.
inline void packFloor(const unsigned char* full, std::size_t width, std::size_t order, unsigned char* packed,
                      unsigned threads) {
    const std::size_t packedBytes = order * (order + 1) / 2 * width;
    const OutputLines out = wholeLinesOf(packed, packedBytes);
    const PackFloor floor{full, order * order * width, order, width, out, static_cast<std::size_t>(out.first - packed)};
    const auto firstColumnOf = [&](unsigned share) {
        const std::size_t elements = shareStart(share, threads, packedBytes / width);
        std::size_t column = 0;
        while (column < order && column * (column + 1) / 2 < elements) ++column;
        return column;
    };
    tripack::runRanges(threads, [&](unsigned share) { floor.columns(firstColumnOf(share), firstColumnOf(share + 1)); });
}

}  // namespace floormoves
#endif

#endif  // TRIPACK_FLOOR_MOVES_H
