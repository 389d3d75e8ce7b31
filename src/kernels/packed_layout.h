// Every packed layout the general functions read and write, in sizes that
// reach the host's own limits.
//
// A layout keeps one triangle of an n-by-n matrix, with or without its
// diagonal, column by column:
//   upper:           column j holds rows 0 .. j      (LAPACK's 'U' order)
//   upper, nodiag:   column j holds rows 0 .. j - 1
//   lower:           column j holds rows j .. n - 1  (LAPACK's 'L' order)
//   lower, nodiag:   column j holds rows j + 1 .. n - 1 (the condensed
//                    distance vector's order)
// Positions count from 0. Every function here expects n (n + 1) to fit a
// size_t, which an output of n * n elements that fits in memory ensures.
#ifndef TRIPACK_PACKED_LAYOUTS_H
#define TRIPACK_PACKED_LAYOUTS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tripack {

enum class Triangle : unsigned char { upper, lower };

struct Layout {
    Triangle triangle = Triangle::upper;
    bool diagonal = true;
};

// a * b / 2 for a product of two consecutive integers, halving the even one
// first so that only the result needs to fit.
constexpr std::size_t halfProductOfConsecutive(std::size_t a, std::size_t b) {
    return a % 2 == 0 ? a / 2 * b : b / 2 * a;
}

// The packed length of one matrix of `order`, or false when it does not fit
// a size_t.
inline bool layoutLength(std::size_t order, bool diagonal, std::size_t& length) {
    if (order == 0) {
        length = 0;
        return true;
    }
    const std::size_t a = diagonal ? order : order - 1;
    const std::size_t b = a + 1;
    if (b == 0) return false;
    const std::size_t even = a % 2 == 0 ? a / 2 : b / 2;
    const std::size_t other = a % 2 == 0 ? b : a;
    if (even != 0 && other > std::numeric_limits<std::size_t>::max() / even) return false;
    length = even * other;
    return true;
}

// The order whose packed length is exactly `length`, or false when `length`
// is no packed length. Without the diagonal, a length of 0 is order 1.
inline bool orderOfLength(std::size_t length, bool diagonal, std::size_t& order) {
    // floor(sqrt(2 length)) is within one of the answer even where the
    // double rounds; the exact test below settles it.
    const double estimate = std::floor(std::sqrt(2.0 * static_cast<double>(length)));
    const auto guess = static_cast<std::size_t>(estimate);
    const std::size_t lowest = guess > 1 ? guess - 1 : 0;
    for (std::size_t candidate = diagonal ? lowest : lowest + 1; candidate <= guess + 2; ++candidate) {
        std::size_t candidateLength = 0;
        if (!layoutLength(candidate, diagonal, candidateLength)) return false;
        if (candidateLength == length && (diagonal || candidate >= 1)) {
            order = candidate;
            return true;
        }
        if (candidateLength > length) return false;
    }
    return false;
}

// The rows that column `column` keeps: storedRowBegin .. storedRowEnd - 1.
constexpr std::size_t storedRowBegin(std::size_t column, Layout layout) {
    if (layout.triangle == Triangle::upper) return 0;
    return layout.diagonal ? column : column + 1;
}

constexpr std::size_t storedRowEnd(std::size_t column, std::size_t order, Layout layout) {
    if (layout.triangle == Triangle::lower) return order;
    return layout.diagonal ? column + 1 : column;
}

// Packed position of column `column`'s first kept row.
constexpr std::size_t storedColumnStart(std::size_t column, std::size_t order, Layout layout) {
    if (layout.triangle == Triangle::upper) {
        return layout.diagonal ? halfProductOfConsecutive(column, column + 1)
                               : (column == 0 ? 0 : halfProductOfConsecutive(column - 1, column));
    }
    const std::size_t before = column == 0 ? 0 : halfProductOfConsecutive(column - 1, column);
    return column * (layout.diagonal ? order : order - 1) - before;
}

constexpr bool isStored(std::size_t row, std::size_t column, std::size_t order, Layout layout) {
    return row >= storedRowBegin(column, layout) && row < storedRowEnd(column, order, layout);
}

// Packed position of a kept element (row, column).
constexpr std::size_t storedPosition(std::size_t row, std::size_t column, std::size_t order, Layout layout) {
    return storedColumnStart(column, order, layout) + (row - storedRowBegin(column, layout));
}

}  // namespace tripack

#endif  // TRIPACK_PACKED_LAYOUTS_H
