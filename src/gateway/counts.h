// The first check of every module: how many inputs and outputs came.
#ifndef TRIPACK_COUNTS_H
#define TRIPACK_COUNTS_H

#include "gateway/messages.h"

namespace tripack {

// At least one input and at most one output. `inputsExpected` says how many
// inputs the module takes ("1 input", "at least 1 input"), `expectedInput`
// what the first one is.
template <typename Call>
void requireCounts(const Call& call, const char* inputsExpected, const char* expectedInput) {
    if (call.inputCount() < 1) {
        refuse(call, errorId::notEnoughInputs,
               formatMessage("expected %s (%s), got none.", inputsExpected, expectedInput));
    }
    if (call.outputCount() > 1) {
        refuse(call, errorId::tooManyOutputs, formatMessage("expected at most 1 output, got %d.", call.outputCount()));
    }
}

}  // namespace tripack

#endif  // TRIPACK_COUNTS_H
