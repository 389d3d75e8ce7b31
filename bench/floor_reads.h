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

// Where column `column`'s rows 0 .. column start in an order-by-order matrix
// of `elementSize`-byte elements, in bytes, and how many bytes they take.
inline std::size_t upperRunStart(std::size_t column, std::size_t order, std::size_t elementSize) {
    return column * order * elementSize;
}
inline std::size_t upperRunBytes(std::size_t column, std::size_t elementSize) { return (column + 1) * elementSize; }

// Packing reads the upper triangle of the order-by-order matrix, column by
// column; unpacking reads the first `length` elements.
inline void readWhatTheDirectionReads(const unsigned char* bytes, std::size_t elementSize, std::int32_t order,
                                      std::size_t length, bool pack) {
    std::uint64_t folded = 0;
    if (pack) {
        const auto columns = static_cast<std::size_t>(order);
        for (std::size_t column = 0; column < columns; ++column) {
            folded ^= foldRun(bytes + upperRunStart(column, columns, elementSize), upperRunBytes(column, elementSize));
        }
    } else {
        folded = foldRun(bytes, length * elementSize);
    }
    sink = folded;
}

}  // namespace floorreads

#endif  // TRIPACK_FLOOR_READS_H
