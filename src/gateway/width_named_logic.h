// What the width-named modules, tripack32/64 and triunpack32/64, check of
// their input and how they take it: one full array of their own class, its
// real parts read in place and its trailing dimensions counted as columns.
// Later inputs are never asked about.
#ifndef TRIPACK_WIDTH_NAMED_LOGIC_H
#define TRIPACK_WIDTH_NAMED_LOGIC_H

#include "gateway/call_interface.h"
#include "gateway/counts.h"
#include "gateway/messages.h"

#include <cstddef>
#include <type_traits>

namespace tripack {

// The class a width-named module takes: single for float, double for double.
template <typename Element>
inline constexpr ValueClass widthNamedClass =
    std::is_same<Element, float>::value ? ValueClass::singleClass : ValueClass::doubleClass;

// Their output: real, of their own class.
template <typename Element>
inline constexpr ArrayFacts widthNamedOutput{widthNamedClass<Element>, false, false};

// Elements of an input, `stride` elements apart: 1 for real data and for
// complex parts held apart, 2 for the real parts of interleaved complex data.
template <typename Element>
struct ElementRun {
    const Element* first;
    std::ptrdiff_t stride;
};

template <typename Element, typename Call>
ArrayFacts requireWidthNamedInput(const Call& call, const char* expectedInput) {
    requireCounts(call, "1 input", expectedInput);
    const ArrayFacts facts = call.inputFacts(0);
    const char* ownClass = factsOf(widthNamedClass<Element>).name;
    if (facts.sparse) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected a full %s array, got %s.", ownClass, describeSparse(call, 0, facts).text));
    }
    if (facts.valueClass != widthNamedClass<Element>) {
        const ClassNameText className = classNameOf(call, 0, facts);
        const char* complexity = facts.complex ? "complex " : "";
        refuse(call, errorId::invalidClass,
               formatMessage("expected a %s array, got %s %s%s array.", ownClass,
                             articleFor(facts.complex ? complexity : className.text), complexity, className.text));
    }
    return facts;
}

// The real parts of the first input, of the `facts` checked: its data's
// address, reading none.
template <typename Element, typename Call>
ElementRun<Element> realParts(Call& call, const ArrayFacts& facts) {
    const bool interleaved = facts.complex && Call::interleavesComplex;
    return {static_cast<const Element*>(call.inputData(0).real), interleaved ? 2 : 1};
}

}  // namespace tripack

#endif  // TRIPACK_WIDTH_NAMED_LOGIC_H
