// The closed list of error mnemonics. Every refusal raises
// "<function>:<mnemonic>" with one of these; the help files and the README
// list the same set, which a test checks.
#ifndef TRIPACK_ERROR_IDS_H
#define TRIPACK_ERROR_IDS_H

#include <string_view>

namespace tripack {

// Which functions may raise a mnemonic, as a set of these bits.
namespace raisedBy {
inline constexpr unsigned widthNamedPacking = 1u;
inline constexpr unsigned widthNamedUnpacking = 2u;
inline constexpr unsigned generalPacking = 4u;
inline constexpr unsigned generalUnpacking = 8u;
inline constexpr unsigned positionHelper = 16u;
inline constexpr unsigned subscriptHelper = 32u;
inline constexpr unsigned indexHelpers = positionHelper | subscriptHelper;
// A compiled module's help file, when the module is not on the path.
inline constexpr unsigned helpFiles = 64u;
// trimtimes: the product of packed matrices with full ones.
inline constexpr unsigned packedProduct = 128u;
// The functions that compute on the packed form through its Cholesky factor.
inline constexpr unsigned factoring = 256u;
inline constexpr unsigned solving = 512u;
inline constexpr unsigned logDeterminant = 1024u;
inline constexpr unsigned inverting = 2048u;
inline constexpr unsigned factorisations = factoring | solving | logDeterminant | inverting;
inline constexpr unsigned everyModule =
    widthNamedPacking | widthNamedUnpacking | generalPacking | generalUnpacking | packedProduct | factorisations;

// The bits of each function of the package; a compiled module's include
// helpFiles, for its help file.
struct Function {
    std::string_view name;
    unsigned raisers;
};
inline constexpr Function functions[] = {
    {"tripack32", widthNamedPacking | helpFiles},
    {"tripack64", widthNamedPacking | helpFiles},
    {"triunpack32", widthNamedUnpacking | helpFiles},
    {"triunpack64", widthNamedUnpacking | helpFiles},
    {"tripack", generalPacking | helpFiles},
    {"triunpack", generalUnpacking | helpFiles},
    {"trimtimes", packedProduct | helpFiles},
    {"trisub2ind", positionHelper},
    {"triind2sub", subscriptHelper},
    {"trichol", factoring | helpFiles},
    {"trisolve", solving | helpFiles},
    {"trilogdet", logDeterminant | helpFiles},
    {"triinv", inverting | helpFiles},
};

// The bits of the function NAME; none for a name the table lacks.
constexpr unsigned ofFunction(std::string_view name) {
    for (const Function& function : functions) {
        if (function.name == name) return function.raisers;
    }
    return 0u;
}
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
TRIPACK_MNEMONIC(orderTooLarge, widthNamedPacking | indexHelpers)
TRIPACK_MNEMONIC(tooFewColumns, widthNamedPacking)
TRIPACK_MNEMONIC(tooManyRows, widthNamedUnpacking)
TRIPACK_MNEMONIC(tooFewElements, widthNamedUnpacking)
TRIPACK_MNEMONIC(notSquare, generalPacking)
TRIPACK_MNEMONIC(tooManyDimensions, generalPacking | generalUnpacking | packedProduct | factorisations)
TRIPACK_MNEMONIC(notPackedLength, generalUnpacking | packedProduct | factorisations)
TRIPACK_MNEMONIC(invalidDiagonal, generalUnpacking | packedProduct)
TRIPACK_MNEMONIC(unknownOption, generalPacking | generalUnpacking | indexHelpers | packedProduct | factorisations)
TRIPACK_MNEMONIC(repeatedOption, generalPacking | generalUnpacking | indexHelpers | packedProduct | factorisations)
TRIPACK_MNEMONIC(conflictingOptions, generalPacking | generalUnpacking | indexHelpers | packedProduct | factorisations)
TRIPACK_MNEMONIC(tooLarge, generalPacking | generalUnpacking | packedProduct | factorisations)
TRIPACK_MNEMONIC(invalidOrder, indexHelpers)
TRIPACK_MNEMONIC(invalidIndex, indexHelpers)
TRIPACK_MNEMONIC(sizeMismatch, positionHelper | packedProduct | solving)
TRIPACK_MNEMONIC(outOfRange, indexHelpers)
TRIPACK_MNEMONIC(onDiagonal, positionHelper)
TRIPACK_MNEMONIC(outOfMemory, everyModule)
TRIPACK_MNEMONIC(notBuilt, helpFiles)
TRIPACK_MNEMONIC(diagonalRequired, factorisations)
TRIPACK_MNEMONIC(notFinite, factorisations)
TRIPACK_MNEMONIC(notPositiveDefinite, factorisations)
#undef TRIPACK_MNEMONIC
}  // namespace errorId

inline constexpr Mnemonic allMnemonics[] = {
    errorId::notEnoughInputs, errorId::tooManyOutputs,      errorId::invalidClass,       errorId::sparseInput,
    errorId::orderTooLarge,   errorId::tooFewColumns,       errorId::tooManyRows,        errorId::tooFewElements,
    errorId::notSquare,       errorId::tooManyDimensions,   errorId::notPackedLength,    errorId::invalidDiagonal,
    errorId::unknownOption,   errorId::repeatedOption,      errorId::conflictingOptions, errorId::tooLarge,
    errorId::invalidOrder,    errorId::invalidIndex,        errorId::sizeMismatch,       errorId::outOfRange,
    errorId::onDiagonal,      errorId::outOfMemory,         errorId::notBuilt,           errorId::diagonalRequired,
    errorId::notFinite,       errorId::notPositiveDefinite,
};

}  // namespace tripack

#endif  // TRIPACK_ERROR_IDS_H
