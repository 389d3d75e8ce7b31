// What the general functions, tripack and triunpack, check of their first
// input before its data and shape: any numeric or logical class, real or
// complex, full.
#ifndef TRIPACK_GENERAL_LOGIC_H
#define TRIPACK_GENERAL_LOGIC_H

#include "gateway/call_interface.h"
#include "gateway/counts.h"
#include "gateway/messages.h"

namespace tripack {

template <typename Call>
ArrayFacts requireGeneralInput(const Call& call, const char* expectedInput) {
    requireCounts(call, "at least 1 input", expectedInput);
    const ArrayFacts facts = call.inputFacts(0);
    if (facts.sparse) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected a full array, got %s.", describeSparse(call, 0, facts).text));
    }
    if (!isNumericOrLogical(facts.valueClass)) {
        const ClassNameText className = classNameOf(call, 0, facts);
        refuse(call, errorId::invalidClass,
               formatMessage("expected a numeric or logical array, got %s %s array.", articleFor(className.text),
                             className.text));
    }
    return facts;
}

}  // namespace tripack

#endif  // TRIPACK_GENERAL_LOGIC_H
