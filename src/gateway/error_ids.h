// The closed list of error mnemonics. Every refusal raises
// "<function>:<mnemonic>" with one of these; the help files and the README
// list the same set, which a test checks.
#ifndef TRIPACK_ERROR_IDS_H
#define TRIPACK_ERROR_IDS_H

namespace tripack {

// Which functions may raise a mnemonic, as a set of these bits.
namespace raisedBy {
inline constexpr unsigned fixedPacking = 1u;     // tripack32, tripack64
inline constexpr unsigned fixedUnpacking = 2u;   // triunpack32, triunpack64
inline constexpr unsigned layoutPacking = 4u;    // tripack
inline constexpr unsigned layoutUnpacking = 8u;  // triunpack
inline constexpr unsigned positionHelper = 16u;   // trisub2ind
inline constexpr unsigned subscriptHelper = 32u;  // triind2sub
inline constexpr unsigned indexHelpers = positionHelper | subscriptHelper;
// A compiled module's help file, when the module is not on the path.
inline constexpr unsigned helpFiles = 64u;
inline constexpr unsigned everyModule = fixedPacking | fixedUnpacking | layoutPacking | layoutUnpacking;
}  // namespace raisedBy

struct Mnemonic {
    const char* name;
    unsigned raisers;
};

constexpr bool mayRaise(const Mnemonic& mnemonic, unsigned raiser) { return (mnemonic.raisers & raiser) != 0; }

namespace errorId {
#define TRIPACK_MNEMONIC(name, raisers) inline constexpr Mnemonic name{#name, raisers};
using namespace raisedBy;
TRIPACK_MNEMONIC(notEnoughInputs, everyModule | indexHelpers)
TRIPACK_MNEMONIC(tooManyOutputs, everyModule | indexHelpers)
TRIPACK_MNEMONIC(invalidClass, everyModule)
TRIPACK_MNEMONIC(sparseInput, everyModule)
TRIPACK_MNEMONIC(orderTooLarge, fixedPacking | indexHelpers)
TRIPACK_MNEMONIC(tooFewColumns, fixedPacking)
TRIPACK_MNEMONIC(tooManyRows, fixedUnpacking)
TRIPACK_MNEMONIC(tooFewElements, fixedUnpacking)
TRIPACK_MNEMONIC(notSquare, layoutPacking)
TRIPACK_MNEMONIC(tooManyDimensions, layoutPacking | layoutUnpacking)
TRIPACK_MNEMONIC(notPackedLength, layoutUnpacking)
TRIPACK_MNEMONIC(invalidDiagonal, layoutUnpacking)
TRIPACK_MNEMONIC(unknownOption, layoutPacking | layoutUnpacking | indexHelpers)
TRIPACK_MNEMONIC(repeatedOption, layoutPacking | layoutUnpacking | indexHelpers)
TRIPACK_MNEMONIC(conflictingOptions, layoutPacking | layoutUnpacking | indexHelpers)
TRIPACK_MNEMONIC(tooLarge, layoutPacking | layoutUnpacking)
TRIPACK_MNEMONIC(invalidOrder, indexHelpers)
TRIPACK_MNEMONIC(invalidIndex, indexHelpers)
TRIPACK_MNEMONIC(sizeMismatch, positionHelper)
TRIPACK_MNEMONIC(outOfRange, indexHelpers)
TRIPACK_MNEMONIC(onDiagonal, positionHelper)
TRIPACK_MNEMONIC(outOfMemory, everyModule)
TRIPACK_MNEMONIC(notBuilt, helpFiles)
#undef TRIPACK_MNEMONIC
}  // namespace errorId

inline constexpr Mnemonic allMnemonics[] = {
    errorId::notEnoughInputs, errorId::tooManyOutputs,    errorId::invalidClass,
    errorId::sparseInput,     errorId::orderTooLarge,     errorId::tooFewColumns,
    errorId::tooManyRows,     errorId::tooFewElements,    errorId::notSquare,
    errorId::tooManyDimensions, errorId::notPackedLength, errorId::invalidDiagonal,
    errorId::unknownOption,   errorId::repeatedOption,    errorId::conflictingOptions,
    errorId::tooLarge,        errorId::invalidOrder,      errorId::invalidIndex,
    errorId::sizeMismatch,    errorId::outOfRange,        errorId::onDiagonal,
    errorId::outOfMemory,     errorId::notBuilt,
};

}  // namespace tripack

#endif  // TRIPACK_ERROR_IDS_H
