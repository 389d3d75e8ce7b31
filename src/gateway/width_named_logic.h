// What every gateway does before and after its kernel, over any host binding.
//
// A binding hands the logic a call object that answers for the host:
//
//   const char* module() const;              the module's name
//   int inputCount() const; int outputCount() const;
//   bool inputIsSparse() const;
//   template <typename E> bool inputHasClassOf() const;   single or double
//   const char* inputClassName() const;
//   template <typename E> ElementRun<E> inputElements();  real parts
//   std::size_t inputRows() const;
//   std::size_t inputColumns() const;        trailing dimensions count as columns
//   template <typename E> E* createOutput(std::size_t rows, std::size_t columns);
//                                            nullptr when the host could not
//   [[noreturn]] void raise(const char* identifier, const char* message) const;
//
// The logic asks in that order: counts, storage and class, then the data's
// address (reading no element), then the shape, and only then creates the
// output. Every refusal comes before anything is created or read. Errors
// carry "<module>:<mnemonic>" and a message that states what was expected
// and what came; Octave puts the function name in front of it.
#ifndef TRIPACK_GATEWAY_LOGIC_H
#define TRIPACK_GATEWAY_LOGIC_H

#include "gateway/error_ids.h"
#include "kernels/huge_pages.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#if defined(__MINGW_PRINTF_FORMAT)
#define TRIPACK_PRINTF(formatAt, valuesAt) __attribute__((format(__MINGW_PRINTF_FORMAT, formatAt, valuesAt)))
#elif defined(__GNUC__)
#define TRIPACK_PRINTF(formatAt, valuesAt) __attribute__((format(printf, formatAt, valuesAt)))
#else
#define TRIPACK_PRINTF(formatAt, valuesAt)
#endif

namespace tripack {

// Elements of an input, `stride` elements apart: 1 for real data, 2 for the
// real parts of interleaved complex data.
template <typename Element>
struct ElementRun {
    const Element* first;
    std::ptrdiff_t stride;
};

template <typename Element>
struct ClassName;
template <>
struct ClassName<float> {
    static constexpr const char* value = "single";
};
template <>
struct ClassName<double> {
    static constexpr const char* value = "double";
};

struct Message {
    char text[320];
};

inline Message formatMessage(const char* format, ...) TRIPACK_PRINTF(1, 2);
inline Message formatMessage(const char* format, ...) {
    Message message{};
    va_list values;
    va_start(values, format);
    std::vsnprintf(message.text, sizeof message.text, format, values);
    va_end(values);
    return message;
}

// Sizes print as unsigned long long: the same on LP64, LLP64 and 32-bit ABIs.
inline unsigned long long printable(std::size_t size) { return size; }

// "a single array", "an int8 array": the article the class name takes.
inline const char* articleFor(const char* className) {
    switch (className[0]) {
        case 'a': case 'e': case 'i': case 'o': return "an";
        default: return "a";
    }
}

inline const char* plural(std::size_t count) { return count == 1 ? "" : "s"; }

// a * b, or the largest size_t where the product would not fit.
inline std::size_t saturatingProduct(std::size_t a, std::size_t b) {
    if (a != 0 && b > static_cast<std::size_t>(-1) / a) return static_cast<std::size_t>(-1);
    return a * b;
}

template <typename Call>
[[noreturn]] void refuse(const Call& call, const Mnemonic& mnemonic, const Message& message) {
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "%s:%s", call.module(), mnemonic.name);
    call.raise(identifier, message.text);
}

// Counts, storage and class: everything that can be refused before the
// input's data is touched.
template <typename Element, typename Call>
void requireOneFullInputOfClass(const Call& call, const char* expectedInput) {
    if (call.inputCount() < 1) {
        refuse(call, errorId::notEnoughInputs,
               formatMessage("expected 1 input (%s), got none.", expectedInput));
    }
    if (call.outputCount() > 1) {
        refuse(call, errorId::tooManyOutputs,
               formatMessage("expected at most 1 output, got %d.", call.outputCount()));
    }
    if (call.inputIsSparse()) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected a full %s array, got a sparse %s array.",
                             ClassName<Element>::value, call.inputClassName()));
    }
    if (!call.template inputHasClassOf<Element>()) {
        const char* className = call.inputClassName();
        refuse(call, errorId::invalidClass,
               formatMessage("expected a %s array, got %s %s array.", ClassName<Element>::value,
                             articleFor(className), className));
    }
}

// Creates the real output, refusing a failed creation, and advises huge
// pages for it before the first write.
template <typename Element, typename Call>
Element* createOutputOrRefuse(Call& call, std::size_t rows, std::size_t columns) {
    Element* output = call.template createOutput<Element>(rows, columns);
    if (output == nullptr) {
        refuse(call, errorId::outOfMemory,
               formatMessage("expected to create a %llu-by-%llu %s output, but the host could "
                             "not allocate it.",
                             printable(rows), printable(columns), ClassName<Element>::value));
    }
    adviseHugePages(output, rows * columns * sizeof(Element));
    return output;
}

}  // namespace tripack

#endif  // TRIPACK_GATEWAY_LOGIC_H
