// Input checks and host calls shared by the pack and unpack gateways.
//
// Every gateway refuses bad input before it reads an element or creates an
// array. Errors carry the identifier "<module>:<mnemonic>", with the mnemonic
// taken from the closed list in `errorId` below, and a message that states what
// was expected and what came. Octave puts the function name in front of the
// message itself, so messages never repeat it.
#ifndef TRIPACK_GATEWAY_SUPPORT_H
#define TRIPACK_GATEWAY_SUPPORT_H

#include "mex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace tripack {

// The closed list of error mnemonics; the README lists the same set.
namespace errorId {
inline constexpr const char* notEnoughInputs = "notEnoughInputs";
inline constexpr const char* tooManyOutputs = "tooManyOutputs";
inline constexpr const char* invalidClass = "invalidClass";
inline constexpr const char* sparseInput = "sparseInput";
inline constexpr const char* orderTooLarge = "orderTooLarge";
inline constexpr const char* tooFewColumns = "tooFewColumns";
inline constexpr const char* tooManyRows = "tooManyRows";
inline constexpr const char* tooFewElements = "tooFewElements";
inline constexpr const char* outOfMemory = "outOfMemory";
}  // namespace errorId

// The element type of a module built for a width of 32 or 64 bits.
template <int bits>
struct ElementWidth {
    static_assert(bits == 32 || bits == 64, "modules hold 32- or 64-bit elements");
    using type = std::conditional_t<bits == 32, float, double>;
};
template <int bits>
using ElementOfWidth = typename ElementWidth<bits>::type;

// What differs between the precisions on the host side.
template <typename Element>
struct HostClass;

template <>
struct HostClass<float> {
    static constexpr mxClassID id = mxSINGLE_CLASS;
    static constexpr const char* name = "single";
    static mxArray* createReal(mwSize rows, mwSize columns) {
        return mxCreateNumericMatrix(rows, columns, mxSINGLE_CLASS, mxREAL);
    }
};

template <>
struct HostClass<double> {
    static constexpr mxClassID id = mxDOUBLE_CLASS;
    static constexpr const char* name = "double";
    static mxArray* createReal(mwSize rows, mwSize columns) {
        return mxCreateDoubleMatrix(rows, columns, mxREAL);
    }
};

// Raises a host error. The host's error call never returns; should one ever
// come back, stopping the process beats going on to read past an array.
[[noreturn]] inline void raiseError(const char* module, const char* mnemonic,
                                    const char* message) {
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "%s:%s", module, mnemonic);
    mexErrMsgIdAndTxt(identifier, "%s", message);
    std::abort();
}

template <typename... Values>
[[noreturn]] void raiseFormatted(const char* module, const char* mnemonic,
                                 const char* format, Values... values) {
    char message[256];
    std::snprintf(message, sizeof message, format, values...);
    raiseError(module, mnemonic, message);
}

inline void requireOneInput(const char* module, int nrhs, const char* expected) {
    if (nrhs < 1) {
        raiseFormatted(module, errorId::notEnoughInputs,
                       "expected 1 input (%s), got none.", expected);
    }
}

inline void requireAtMostOneOutput(const char* module, int nlhs) {
    if (nlhs > 1) {
        raiseFormatted(module, errorId::tooManyOutputs,
                       "expected at most 1 output, got %d.", nlhs);
    }
}

// Sparse storage has no dense run of elements to read, whatever its class.
template <typename Element>
void requireFullArrayOf(const char* module, const mxArray* input) {
    if (mxIsSparse(input)) {
        raiseFormatted(module, errorId::sparseInput,
                       "expected a full %s array, got a sparse %s array.",
                       HostClass<Element>::name, mxGetClassName(input));
    }
    if (mxGetClassID(input) != HostClass<Element>::id) {
        raiseFormatted(module, errorId::invalidClass, "expected a %s array, got a %s array.",
                       HostClass<Element>::name, mxGetClassName(input));
    }
}

// Creates the real output and refuses a failed creation before anything uses
// the handle.
template <typename Element>
mxArray* createOutput(const char* module, std::int32_t rows, std::int32_t columns) {
    mxArray* output = HostClass<Element>::createReal(static_cast<mwSize>(rows),
                                                     static_cast<mwSize>(columns));
    if (output == nullptr) {
        raiseFormatted(module, errorId::outOfMemory,
                       "expected to create a %d-by-%d %s output, but the host could not "
                       "allocate it.",
                       static_cast<int>(rows), static_cast<int>(columns),
                       HostClass<Element>::name);
    }
    return output;
}

// The real data of a validated array of the module's class, as its elements.
template <typename Element>
const Element* elementsOf(const mxArray* array) {
    return static_cast<const Element*>(static_cast<const void*>(mxGetPr(array)));
}

template <typename Element>
Element* writableElementsOf(mxArray* array) {
    return static_cast<Element*>(static_cast<void*>(mxGetPr(array)));
}

}  // namespace tripack

#endif  // TRIPACK_GATEWAY_SUPPORT_H
