// What the floor modules read: exactly what a module of the direction must
// read, folded into a value that the compiler cannot drop.
#ifndef TRIPACK_FLOOR_READS_H
#define TRIPACK_FLOOR_READS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace floorreads {

inline volatile std::uint64_t sink;

inline std::uint64_t foldRun(const unsigned char* bytes, std::size_t count) {
    std::uint64_t folded = 0;
    for (std::size_t i = 0; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        folded ^= word;
    }
    return folded;
}

// Packing reads the upper triangle of the order-by-order matrix, column by
// column; unpacking reads the first `length` elements.
inline void readWhatTheDirectionReads(const unsigned char* bytes, std::size_t elementSize, std::int32_t order,
                                      std::size_t length, bool pack) {
    std::uint64_t folded = 0;
    if (pack) {
        for (std::int32_t column = 0; column < order; ++column) {
            folded ^= foldRun(bytes + static_cast<std::size_t>(column) * static_cast<std::size_t>(order) * elementSize,
                              static_cast<std::size_t>(column + 1) * elementSize);
        }
    } else {
        folded = foldRun(bytes, length * elementSize);
    }
    sink = folded;
}

}  // namespace floorreads

#endif  // TRIPACK_FLOOR_READS_H
