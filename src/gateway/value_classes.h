// The classes of the host's arrays: those the modules take, with the one
// fact the kernels need of each, its element width, and those a message may
// name that no module takes. Elements move as bytes, so the classes taken
// collapse to widths of 1, 2, 4 and 8 bytes (twice that for interleaved
// complex elements).
#ifndef TRIPACK_VALUE_CLASSES_H
#define TRIPACK_VALUE_CLASSES_H

#include <cstddef>

namespace tripack {

enum class ValueClass : unsigned char {
    doubleClass,
    singleClass,
    int8Class,
    uint8Class,
    int16Class,
    uint16Class,
    int32Class,
    uint32Class,
    int64Class,
    uint64Class,
    logicalClass,
    // Taken by no module.
    charClass,
    cellClass,
    structClass,
    functionHandleClass,
    other,  // a class the table has no name for, a user-defined one say: the host names it
};

enum class Kind : unsigned char { floating, signedInteger, unsignedInteger, logical, none };

struct ValueClassFacts {
    const char* name;  // null where the host names the class
    std::size_t width;
    Kind kind;
};

constexpr ValueClassFacts factsOf(ValueClass valueClass) {
    switch (valueClass) {
        case ValueClass::doubleClass: return {"double", 8, Kind::floating};
        case ValueClass::singleClass: return {"single", 4, Kind::floating};
        case ValueClass::int8Class: return {"int8", 1, Kind::signedInteger};
        case ValueClass::uint8Class: return {"uint8", 1, Kind::unsignedInteger};
        case ValueClass::int16Class: return {"int16", 2, Kind::signedInteger};
        case ValueClass::uint16Class: return {"uint16", 2, Kind::unsignedInteger};
        case ValueClass::int32Class: return {"int32", 4, Kind::signedInteger};
        case ValueClass::uint32Class: return {"uint32", 4, Kind::unsignedInteger};
        case ValueClass::int64Class: return {"int64", 8, Kind::signedInteger};
        case ValueClass::uint64Class: return {"uint64", 8, Kind::unsignedInteger};
        case ValueClass::logicalClass: return {"logical", 1, Kind::logical};
        case ValueClass::charClass: return {"char", 0, Kind::none};
        case ValueClass::cellClass: return {"cell", 0, Kind::none};
        case ValueClass::structClass: return {"struct", 0, Kind::none};
        case ValueClass::functionHandleClass: return {"function_handle", 0, Kind::none};
        case ValueClass::other: break;
    }
    return {nullptr, 0, Kind::none};
}

// Numeric or logical: the classes whose elements the modules move.
constexpr bool isNumericOrLogical(ValueClass valueClass) { return factsOf(valueClass).kind != Kind::none; }

}  // namespace tripack

#endif  // TRIPACK_VALUE_CLASSES_H
