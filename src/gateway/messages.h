// The words of every refusal: messages formatted into fixed buffers, shapes
// and arrays described as a message names them, and the refusal itself.
// Errors carry "<module>:<mnemonic>" and a message that states what was
// expected and what came; Octave puts the function name in front of it.
#ifndef TRIPACK_MESSAGES_H
#define TRIPACK_MESSAGES_H

#include "gateway/error_ids.h"
#include "gateway/shape.h"
#include "gateway/value_classes.h"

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
        case 'a':
        case 'e':
        case 'i':
        case 'o': return "an";
        default: return "a";
    }
}

// "an 8", "an 11", "an 18000", "a 110": the article a number takes when read out.
inline const char* articleForNumber(std::size_t number) {
    int digits = 1;
    std::size_t leading = number;
    while (leading >= 100) {
        leading /= 10;
        ++digits;
    }
    if (leading >= 10) ++digits;
    const std::size_t first = leading >= 10 ? leading / 10 : leading;
    const bool elevenOrEighteen = (leading == 11 || leading == 18) && digits % 3 == 2;
    return first == 8 || elevenOrEighteen ? "an" : "a";
}

inline const char* plural(std::size_t count) { return count == 1 ? "" : "s"; }

// The name of an input's class as a message gives it: the class table's, or
// the host's for a class the table has no name for. Only a refusal asks for
// the host's, so no name outlives the message it goes into; it is as long as
// a message can show.
struct ClassNameText {
    char text[sizeof(Message::text)];
};

template <typename Call>
ClassNameText classNameOf(const Call& call, int k, const ArrayFacts& facts) {
    ClassNameText name{};
    const char* known = factsOf(facts.valueClass).name;
    if (known != nullptr) {
        std::snprintf(name.text, sizeof name.text, "%s", known);
    } else {
        call.inputClassName(k, name.text, sizeof name.text);
    }
    return name;
}

struct ShapeText {
    char text[160];
};

// "3-by-4", "2-by-2-by-2-by-2".
inline ShapeText describeShape(const Shape& shape) {
    ShapeText described{};
    std::size_t used = 0;
    for (int k = 0; k < shape.count && k < Shape::shown; ++k) {
        const int written = std::snprintf(described.text + used, sizeof described.text - used, "%s%llu",
                                          k == 0 ? "" : "-by-", printable(shape.extent[k]));
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof described.text - used) break;
        used += static_cast<std::size_t>(written);
    }
    if (shape.count > Shape::shown) std::snprintf(described.text + used, sizeof described.text - used, "-by-...");
    return described;
}

// "a 3-by-4 double array", "a 1-by-1 sparse complex double array".
struct ArrayText {
    char text[240];
};

// A description too long for its text is cut short, as a message is.
inline ArrayText describeArray(const ArrayFacts& facts, const Shape& shape, const char* className) {
    ArrayText described{};
    const int written =
        std::snprintf(described.text, sizeof described.text, "%s %s %s%s%s array",
                      articleForNumber(shape.count > 0 ? shape.extent[0] : 0), describeShape(shape).text,
                      facts.sparse ? "sparse " : "", facts.complex ? "complex " : "", className);
    if (written < 0) described = ArrayText{};
    return described;
}

// Input k, described: its shape is asked for after its facts.
template <typename Call>
ArrayText describeInput(const Call& call, int k) {
    const ArrayFacts facts = call.inputFacts(k);
    return describeArray(facts, call.inputShape(k), classNameOf(call, k, facts).text);
}

// "a sparse double array", "a sparse complex double array".
template <typename Call>
ArrayText describeSparse(const Call& call, int k, const ArrayFacts& facts) {
    ArrayText described{};
    const int written = std::snprintf(described.text, sizeof described.text, "a sparse %s%s array",
                                      facts.complex ? "complex " : "", classNameOf(call, k, facts).text);
    if (written < 0) described = ArrayText{};
    return described;
}

template <typename Call>
[[noreturn]] void refuse(const Call& call, const Mnemonic& mnemonic, const Message& message) {
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "%s:%s", call.module(), mnemonic.name);
    call.raise(identifier, message.text);
}

}  // namespace tripack

#endif  // TRIPACK_MESSAGES_H
