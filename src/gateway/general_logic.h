// What the layout functions, tripack and triunpack, do before and after
// their kernels, over any host binding.
//
// A binding hands the logic a call object that answers for the host:
//
//   const char* module() const;
//   int inputCount() const; int outputCount() const;
//   ArrayFacts inputFacts(int k) const;     class, storage, complexity
//   ArrayData inputData(int k);             the data's address, reading none
//   Shape inputShape(int k) const;
//   bool inputIsChar(int k) const;
//   bool inputText(int k, char* text, std::size_t size) const;
//                                           a char row vector shorter than size,
//                                           with no zero character
//   static constexpr bool interleavesComplex;
//   OutputArrays createOutput(ValueClass, bool complex, const Shape&);
//                                           not created when the host could not
//   [[noreturn]] void raise(const char* identifier, const char* message) const;
//
// Everything is refused before the output is created: counts, then the
// first input's storage and class, then the options, then the first input's
// data address and shape. Interleaved complex elements are twice the width
// of their class and move as one; separate complex parts move as two arrays.
#ifndef TRIPACK_LAYOUT_GATEWAY_LOGIC_H
#define TRIPACK_LAYOUT_GATEWAY_LOGIC_H

#include "gateway/width_named_logic.h"
#include "kernels/packed_layout.h"
#include "gateway/value_classes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tripack {

struct ArrayFacts {
    ValueClass valueClass;
    const char* className;
    bool sparse;
    bool complex;
};

// The extents of an array: the first `shown` of them, and the product of
// any further ones.
struct Shape {
    static constexpr int shown = 8;
    std::size_t extent[shown];
    int count;
    std::size_t furtherExtents = 1;

    std::size_t elements() const {
        std::size_t product = furtherExtents;
        for (int k = 0; k < count && k < shown; ++k) product = saturatingProduct(product, extent[k]);
        return product;
    }
    // The bytes of its elements of `width` bytes, or false where a size_t
    // cannot count them.
    bool bytesFit(std::size_t width, std::size_t& bytes) const {
        bytes = width;
        bool fits = timesFits(bytes, furtherExtents) && furtherExtents != std::numeric_limits<std::size_t>::max();
        for (int k = 0; k < count && k < shown; ++k) fits = timesFits(bytes, extent[k]) && fits;
        return fits || bytes == 0;
    }
    static bool timesFits(std::size_t& product, std::size_t factor) {
        if (product != 0 && factor > std::numeric_limits<std::size_t>::max() / product) return false;
        product *= factor;
        return true;
    }
    void add(int k, std::size_t length) {
        if (k < shown) {
            extent[k] = length;
        } else {
            furtherExtents = saturatingProduct(furtherExtents, length);
        }
    }
};

struct ArrayData {
    const void* real;
    const void* imaginary;  // null for real arrays and for interleaved complex ones
};

struct OutputArrays {
    void* real;
    void* imaginary;  // null for real arrays and for interleaved complex ones
    bool created;
};

struct ShapeText {
    char text[160];
};

// "3-by-4", "2-by-2-by-2-by-2".
inline ShapeText describeShape(const Shape& shape) {
    ShapeText described{};
    std::size_t used = 0;
    for (int k = 0; k < shape.count && k < Shape::shown; ++k) {
        const int written = std::snprintf(described.text + used, sizeof described.text - used, "%s%llu",
                                          k == 0 ? "" : "-by-", printable(shape.extent[k]));
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof described.text - used) break;
        used += static_cast<std::size_t>(written);
    }
    if (shape.count > Shape::shown) std::snprintf(described.text + used, sizeof described.text - used, "-by-...");
    return described;
}

// "a 3-by-4 double array", "a complex single array", "a cell array".
struct ArrayText {
    char text[240];
};

// "an 8", "an 11", "an 18000", "a 110": the article a number takes when read out.
inline const char* articleForNumber(std::size_t number) {
    int digits = 1;
    std::size_t leading = number;
    while (leading >= 100) {
        leading /= 10;
        ++digits;
    }
    if (leading >= 10) ++digits;
    const std::size_t first = leading >= 10 ? leading / 10 : leading;
    const bool elevenOrEighteen = (leading == 11 || leading == 18) && digits % 3 == 2;
    return first == 8 || elevenOrEighteen ? "an" : "a";
}

inline ArrayText describeArray(const ArrayFacts& facts, const Shape& shape) {
    ArrayText described{};
    std::snprintf(described.text, sizeof described.text, "%s %s %s%s%s array",
                  articleForNumber(shape.count > 0 ? shape.extent[0] : 0), describeShape(shape).text,
                  facts.sparse ? "sparse " : "", facts.complex ? "complex " : "", facts.className);
    return described;
}

inline std::size_t elementWidth(const ArrayFacts& facts, bool interleavesComplex) {
    const std::size_t width = factsOf(facts.valueClass).width;
    return facts.complex && interleavesComplex ? 2 * width : width;
}

// Counts, storage and class of the first input.
template <typename Call>
ArrayFacts requireOneNumericInput(const Call& call, const char* expectedInput) {
    if (call.inputCount() < 1) {
        refuse(call, errorId::notEnoughInputs,
               formatMessage("expected at least 1 input (%s), got none.", expectedInput));
    }
    if (call.outputCount() > 1) {
        refuse(call, errorId::tooManyOutputs,
               formatMessage("expected at most 1 output, got %d.", call.outputCount()));
    }
    const ArrayFacts facts = call.inputFacts(0);
    if (facts.sparse) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected a full array, got a sparse %s array.", facts.className));
    }
    if (facts.valueClass == ValueClass::unsupported) {
        refuse(call, errorId::invalidClass,
               formatMessage("expected a numeric or logical array, got %s %s array.",
                             articleFor(facts.className), facts.className));
    }
    return facts;
}

struct Options {
    Layout layout;
    bool hermitian = false;
    int diagonalArgument = 0;  // the input holding the diagonal's value; 0 for none
};

enum class Flag { upper, lower, nodiag, hermitian, count };

inline const char* flagName(Flag flag) {
    switch (flag) {
        case Flag::upper: return "upper";
        case Flag::lower: return "lower";
        case Flag::nodiag: return "nodiag";
        case Flag::hermitian: return "hermitian";
        case Flag::count: break;
    }
    return "";
}

inline bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char lowered = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (lowered != *b) return false;
    }
    return *a == *b;
}

inline Flag flagNamed(const char* text) {
    for (int k = 0; k < static_cast<int>(Flag::count); ++k) {
        if (sameIgnoringCase(text, flagName(static_cast<Flag>(k)))) return static_cast<Flag>(k);
    }
    return Flag::count;
}

inline constexpr const char* optionList = "\"upper\", \"lower\", \"nodiag\" or \"hermitian\"";

// A value for the diagonal: a real, full, numeric or logical scalar.
template <typename Call>
void requireDiagonalValue(const Call& call, int k) {
    const ArrayFacts facts = call.inputFacts(k);
    const Shape shape = call.inputShape(k);
    if (facts.valueClass == ValueClass::unsupported || facts.complex || facts.sparse || shape.elements() != 1) {
        refuse(call, errorId::invalidDiagonal,
               formatMessage("expected a real numeric or logical scalar after \"nodiag\", got %s.",
                             describeArray(facts, shape).text));
    }
}

// The flags after the first input, in any order and any case. With
// `takesDiagonalValue`, an input right after "nodiag" that is no text is the
// diagonal's value.
template <typename Call>
Options readOptions(const Call& call, bool takesDiagonalValue) {
    Options options;
    bool seen[static_cast<int>(Flag::count)] = {};
    char text[16];
    for (int k = 1; k < call.inputCount(); ++k) {
        if (!call.inputText(k, text, sizeof text)) {
            refuse(call, errorId::unknownOption,
                   formatMessage("expected an option (%s), got %s.", optionList,
                                 describeArray(call.inputFacts(k), call.inputShape(k)).text));
        }
        const Flag flag = flagNamed(text);
        if (flag == Flag::count) {
            refuse(call, errorId::unknownOption, formatMessage("expected an option (%s), got \"%s\".", optionList, text));
        }
        if (seen[static_cast<int>(flag)]) {
            refuse(call, errorId::repeatedOption,
                   formatMessage("expected each option at most once, got \"%s\" twice.", flagName(flag)));
        }
        seen[static_cast<int>(flag)] = true;
        if (seen[static_cast<int>(Flag::upper)] && seen[static_cast<int>(Flag::lower)]) {
            refuse(call, errorId::conflictingOptions, formatMessage("expected \"upper\" or \"lower\", got both."));
        }
        if (flag == Flag::nodiag && takesDiagonalValue && k + 1 < call.inputCount() && !call.inputIsChar(k + 1)) {
            requireDiagonalValue(call, k + 1);
            options.diagonalArgument = ++k;
        }
    }
    options.layout.triangle = seen[static_cast<int>(Flag::lower)] ? Triangle::lower : Triangle::upper;
    options.layout.diagonal = !seen[static_cast<int>(Flag::nodiag)];
    options.hermitian = seen[static_cast<int>(Flag::hermitian)];
    return options;
}

namespace conversion {

struct Value {
    Kind kind;
    double floating;
    std::int64_t signedInteger;
    std::uint64_t unsignedInteger;
};

inline Value read(const void* from, ValueClass valueClass) {
    Value value{factsOf(valueClass).kind, 0.0, 0, 0};
    const auto load = [from](auto element) {
        std::memcpy(&element, from, sizeof element);
        return element;
    };
    switch (valueClass) {
        case ValueClass::doubleClass: value.floating = load(double{}); break;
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
            value.kind = Kind::unsignedInteger;
            value.unsignedInteger = load(std::uint8_t{}) != 0 ? 1 : 0;
            break;
        case ValueClass::unsupported: break;
    }
    return value;
}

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
        if (std::isnan(value.floating)) return 0;
        const double rounded = std::round(value.floating);
        if (rounded <= static_cast<double>(lowest)) return lowest;
        if (rounded >= static_cast<double>(highest)) return highest;
        return static_cast<Integer>(rounded);
    }
    if (value.kind == Kind::signedInteger) {
        if (value.signedInteger < 0) {
            if (!std::numeric_limits<Integer>::is_signed) return 0;
            return value.signedInteger < static_cast<std::int64_t>(lowest) ? lowest : static_cast<Integer>(value.signedInteger);
        }
        return static_cast<std::uint64_t>(value.signedInteger) > static_cast<std::uint64_t>(highest)
                   ? highest
                   : static_cast<Integer>(value.signedInteger);
    }
    return value.unsignedInteger > static_cast<std::uint64_t>(highest) ? highest
                                                                      : static_cast<Integer>(value.unsignedInteger);
}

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
            const double asNumber = asDouble(value);
            if (std::isnan(asNumber)) return false;
            store(static_cast<std::uint8_t>(asNumber != 0.0), to);
            break;
        }
        case ValueClass::unsupported: return false;
    }
    return true;
}

// Creates the output, refusing a failed creation, and advises huge pages for
// each of its arrays before the first write.
template <typename Call>
OutputArrays createLayoutOutputOrRefuse(Call& call, const ArrayFacts& facts, const Shape& shape) {
    const OutputArrays output = call.createOutput(facts.valueClass, facts.complex, shape);
    if (!output.created) {
        refuse(call, errorId::outOfMemory,
               formatMessage("expected to create a %s %s%s output, but the host could not allocate it.",
                             describeShape(shape).text, facts.complex ? "complex " : "", facts.className));
    }
    const std::size_t bytes = shape.elements() * elementWidth(facts, Call::interleavesComplex);
    adviseHugePages(output.real, bytes);
    if (output.imaginary != nullptr) adviseHugePages(output.imaginary, bytes);
    return output;
}

}  // namespace tripack

#endif  // TRIPACK_LAYOUT_GATEWAY_LOGIC_H
