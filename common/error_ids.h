// The closed list of error mnemonics. Every refusal raises
// "<module>:<mnemonic>" with one of these; the help files and the README list
// the same set, which a test checks.
#ifndef TRIPACK_ERROR_IDS_H
#define TRIPACK_ERROR_IDS_H

namespace tripack {

// Which modules may raise a mnemonic.
enum class RaisedBy { everyModule, packing, unpacking, helpFileOnly };

struct Mnemonic {
    const char* name;
    RaisedBy raisedBy;
};

namespace errorId {
#define TRIPACK_MNEMONIC(name, raisedBy) inline constexpr Mnemonic name{#name, RaisedBy::raisedBy};
TRIPACK_MNEMONIC(notEnoughInputs, everyModule)
TRIPACK_MNEMONIC(tooManyOutputs, everyModule)
TRIPACK_MNEMONIC(invalidClass, everyModule)
TRIPACK_MNEMONIC(sparseInput, everyModule)
TRIPACK_MNEMONIC(orderTooLarge, packing)
TRIPACK_MNEMONIC(tooFewColumns, packing)
TRIPACK_MNEMONIC(tooManyRows, unpacking)
TRIPACK_MNEMONIC(tooFewElements, unpacking)
TRIPACK_MNEMONIC(outOfMemory, everyModule)
// Raised by a module's help file when the compiled module is not on the path.
TRIPACK_MNEMONIC(notBuilt, helpFileOnly)
#undef TRIPACK_MNEMONIC
}  // namespace errorId

inline constexpr Mnemonic allMnemonics[] = {
    errorId::notEnoughInputs, errorId::tooManyOutputs, errorId::invalidClass,
    errorId::sparseInput,     errorId::orderTooLarge,  errorId::tooFewColumns,
    errorId::tooManyRows,     errorId::tooFewElements, errorId::outOfMemory,
    errorId::notBuilt,
};

}  // namespace tripack

#endif  // TRIPACK_ERROR_IDS_H
