// The diagonal's value in the output's class: one element converted as the
// host converts between classes.
#ifndef TRIPACK_CONVERSION_H
#define TRIPACK_CONVERSION_H

#include "gateway/value_classes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tripack {

namespace conversion {

// One element widened to the largest type of its kind, so the conversions below need three cases
// instead of one for each source class. Only the member that kind selects carries the element;
// read leaves the others at zero.
struct Value {
    Kind kind;
    double floating;
    std::int64_t signedInteger;
    std::uint64_t unsignedInteger;
};

inline Value read(const void* from, ValueClass valueClass) {
    Value value{factsOf(valueClass).kind, 0.0, 0, 0};
    // Copies the bytes into a local, so the source address needs no particular alignment. The
    // argument only supplies the type; its value is overwritten.
    const auto load = [from](auto element) {
        std::memcpy(&element, from, sizeof element);
        return element;
    };
    switch (valueClass) {
        case ValueClass::doubleClass: value.floating = load(double{}); break;
        // Widening to double is exact, so no rounding happens before the target class is known.
        case ValueClass::singleClass: value.floating = static_cast<double>(load(float{})); break;
        case ValueClass::int8Class: value.signedInteger = load(std::int8_t{}); break;
        case ValueClass::int16Class: value.signedInteger = load(std::int16_t{}); break;
        case ValueClass::int32Class: value.signedInteger = load(std::int32_t{}); break;
        case ValueClass::int64Class: value.signedInteger = load(std::int64_t{}); break;
        case ValueClass::uint8Class: value.unsignedInteger = load(std::uint8_t{}); break;
        case ValueClass::uint16Class: value.unsignedInteger = load(std::uint16_t{}); break;
        case ValueClass::uint32Class: value.unsignedInteger = load(std::uint32_t{}); break;
        case ValueClass::uint64Class: value.unsignedInteger = load(std::uint64_t{}); break;
        case ValueClass::logicalClass:
            // Set here so that the conversions take the unsigned member, whatever kind the class
            // table gives logical. Any nonzero byte counts as 1.
            value.kind = Kind::unsignedInteger;
            value.unsignedInteger = load(std::uint8_t{}) != 0 ? 1 : 0;
            break;
        default: break;  // no elements to read
    }
    return value;
}

// Integers beyond 2^53 in magnitude may round: 2^53 + 1 becomes 2^53. No nonzero integer becomes
// 0, which the logical case of convertElement relies on.
inline double asDouble(const Value& value) {
    switch (value.kind) {
        case Kind::floating: return value.floating;
        case Kind::signedInteger: return static_cast<double>(value.signedInteger);
        default: return static_cast<double>(value.unsignedInteger);
    }
}

// Rounded once: a 64-bit integer through double would round twice.
inline float asSingle(const Value& value) {
    switch (value.kind) {
        case Kind::floating: return static_cast<float>(value.floating);
        // For 2^60 + 2^36 + 1 this gives 2^60 + 2^37; a double would first drop the 1, leaving a
        // tie that rounds down to 2^60.
        case Kind::signedInteger: return static_cast<float>(value.signedInteger);
        default: return static_cast<float>(value.unsignedInteger);
    }
}

// The value clamped to [lowest, highest], both exact in 64-bit integers.
template <typename Integer>
Integer saturated(const Value& value) {
    constexpr auto lowest = std::numeric_limits<Integer>::min();
    constexpr auto highest = std::numeric_limits<Integer>::max();
    if (value.kind == Kind::floating) {
        // NaN fails both range tests below and would reach the cast, which is undefined for it.
        if (std::isnan(value.floating)) return 0;
        // Rounding comes before the range tests: 2.5 gives 3, -2.5 gives -3, and for int8 127.5
        // becomes 128 and then saturates to 127.
        const double rounded = std::round(value.floating);
        if (rounded <= static_cast<double>(lowest)) return lowest;
        // The equality matters for 64-bit targets: the int64 maximum 2^63 - 1 becomes 2^63 as a
        // double, and a value of exactly 2^63 must not reach the cast. Infinities also end at
        // these two tests.
        if (rounded >= static_cast<double>(highest)) return highest;
        return static_cast<Integer>(rounded);
    }
    if (value.kind == Kind::signedInteger) {
        // Negative values leave here, since the unsigned comparison below would see them as huge.
        // For -200, uint8 gives 0 and int8 gives -128.
        if (value.signedInteger < 0) {
            if (!std::numeric_limits<Integer>::is_signed) return 0;
            return value.signedInteger < static_cast<std::int64_t>(lowest) ? lowest
                                                                           : static_cast<Integer>(value.signedInteger);
        }
        // Compared as unsigned because the uint64 maximum does not fit a signed 64-bit integer;
        // 300 to uint8 gives 255.
        return static_cast<std::uint64_t>(value.signedInteger) > static_cast<std::uint64_t>(highest)
                   ? highest
                   : static_cast<Integer>(value.signedInteger);
    }
    // An unsigned source can only exceed the upper end: 200 to int8 gives 127.
    return value.unsignedInteger > static_cast<std::uint64_t>(highest) ? highest
                                                                       : static_cast<Integer>(value.unsignedInteger);
}

// Writes as many bytes as the argument's type has, so callers must pass exactly the output's
// element type. The destination may be unaligned.
template <typename Element>
void store(Element element, unsigned char* to) {
    std::memcpy(to, &element, sizeof element);
}

}  // namespace conversion

// One element of class `fromClass`, as the host converts it to `toClass`:
// integers round half away from zero and saturate, NaN becomes 0, and
// logical is true for any nonzero value. An element of the same class keeps
// its bits. False for NaN to logical, which the host refuses too.
inline bool convertElement(const void* from, ValueClass fromClass, ValueClass toClass, unsigned char* to) {
    using namespace conversion;
    // Must come before read, which would turn a logical byte of 2 into 1.
    if (fromClass == toClass) {
        std::memcpy(to, from, factsOf(toClass).width);
        return true;
    }
    const Value value = read(from, fromClass);
    switch (toClass) {
        case ValueClass::doubleClass: store(asDouble(value), to); break;
        case ValueClass::singleClass: store(asSingle(value), to); break;
        case ValueClass::int8Class: store(saturated<std::int8_t>(value), to); break;
        case ValueClass::int16Class: store(saturated<std::int16_t>(value), to); break;
        case ValueClass::int32Class: store(saturated<std::int32_t>(value), to); break;
        case ValueClass::int64Class: store(saturated<std::int64_t>(value), to); break;
        case ValueClass::uint8Class: store(saturated<std::uint8_t>(value), to); break;
        case ValueClass::uint16Class: store(saturated<std::uint16_t>(value), to); break;
        case ValueClass::uint32Class: store(saturated<std::uint32_t>(value), to); break;
        case ValueClass::uint64Class: store(saturated<std::uint64_t>(value), to); break;
        case ValueClass::logicalClass: {
            // Tested unrounded, so 0.3 becomes true although it would round to 0 as an integer.
            const double asNumber = asDouble(value);
            // Returns before anything is stored, leaving the destination as it was.
            if (std::isnan(asNumber)) return false;
            store(static_cast<std::uint8_t>(asNumber != 0.0), to);
            break;
        }
        default: return false;  // no elements to store
    }
    return true;
}

}  // namespace tripack

#endif  // TRIPACK_CONVERSION_H
