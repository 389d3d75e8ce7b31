// The one set of questions every gateway asks its host binding. A binding
// hands the gateway a call object that answers them:
//
//   const char* module() const;               the module's name
//   int inputCount() const; int outputCount() const;
//   ArrayFacts inputFacts(int k) const;       class, storage, complexity
//   void inputClassName(int k, char* name, std::size_t size) const;
//                                             the host's name of a class the
//                                             class table has no name for
//   ArrayData inputData(int k);               the data's address, reading none
//   Shape inputShape(int k) const;
//   bool inputIsChar(int k) const;
//   bool inputText(int k, char* text, std::size_t size) const;
//                                             a char row vector shorter than size,
//                                             with no zero character
//   static constexpr bool interleavesComplex;
//   static constexpr std::size_t largestElementCount;
//                                             the most elements the host's index
//                                             type counts, which an array's
//                                             extents other than 0 must not pass
//   OutputArrays createOutput(ValueClass, bool complex, const Shape&);
//                                             not created when the host could not
//   OutputArrays createOutputAt(int slot, ValueClass, bool complex, const Shape&);
//                                             the same, for output `slot` (counted
//                                             from 0) of a module with several
//   [[noreturn]] void raise(const char* identifier, const char* message) const;
//
// The gateways ask in this order: the counts, then the first input's facts,
// then anything the options need, then its data's address, then its shape;
// only then do they create the output. Every refusal comes before anything
// is created or read. With interleavesComplex, a complex array's data is one
// array of (real, imaginary) pairs; without, its parts are two arrays.
#ifndef TRIPACK_CALL_INTERFACE_H
#define TRIPACK_CALL_INTERFACE_H

#include "gateway/shape.h"
#include "gateway/value_classes.h"

#include <cstddef>
#include <limits>

namespace tripack {

// The largest value of a host's index type, as a size_t: at most a size_t's.
template <typename Index>
constexpr std::size_t largestCountOf() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<Index>::max());
    return largest > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                             : static_cast<std::size_t>(largest);
}

struct ArrayData {
    const void* real;
    const void* imaginary;  // null for real arrays and for interleaved complex ones
};

struct OutputArrays {
    void* real;
    void* imaginary;  // null for real arrays and for interleaved complex ones
    bool created;
};

}  // namespace tripack

#endif  // TRIPACK_CALL_INTERFACE_H
