// The options of the general functions: the words after the first input, in
// any order and any case, and for triunpack the diagonal's value after
// "nodiag".
#ifndef TRIPACK_OPTIONS_H
#define TRIPACK_OPTIONS_H

#include "gateway/messages.h"
#include "kernels/packed_layout.h"

namespace tripack {

struct Options {
    Layout layout;
    bool hermitian = false;
    int diagonalArgument = 0;  // the input holding the diagonal's value; 0 for none
};

enum class Option { upper, lower, nodiag, hermitian, count };

inline const char* optionName(Option option) {
    switch (option) {
        case Option::upper: return "upper";
        case Option::lower: return "lower";
        case Option::nodiag: return "nodiag";
        case Option::hermitian: return "hermitian";
        case Option::count: break;
    }
    return "";
}

inline bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char lowered = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (lowered != *b) return false;
    }
    return *a == *b;
}

// The option `text` names, or Option::count for none.
inline Option optionNamed(const char* text) {
    for (int k = 0; k < static_cast<int>(Option::count); ++k) {
        if (sameIgnoringCase(text, optionName(static_cast<Option>(k)))) return static_cast<Option>(k);
    }
    return Option::count;
}

inline constexpr const char* optionList = "\"upper\", \"lower\", \"nodiag\" or \"hermitian\"";

// A value for the diagonal: a real, full, numeric or logical scalar.
template <typename Call>
void requireDiagonalValue(const Call& call, int k) {
    const ArrayFacts facts = call.inputFacts(k);
    const Shape shape = call.inputShape(k);
    if (!isNumericOrLogical(facts.valueClass) || facts.complex || facts.sparse || shape.elements() != 1) {
        refuse(call, errorId::invalidDiagonal,
               formatMessage("expected a real numeric or logical scalar after \"nodiag\", got %s.",
                             describeArray(facts, shape, classNameOf(call, k, facts).text).text));
    }
}

// Input k, where an option is due, is no text. A value (anything but a char
// array) right after an option says what that option takes: none, or, where
// "nodiag" came earlier and took no value, that the diagonal's value goes
// right after it. `previous` is Option::count after the first input or the
// diagonal's value.
template <typename Call>
[[noreturn]] void refuseAsNoOption(const Call& call, int k, Option previous, bool diagonalValueDue) {
    const ArrayText given = describeInput(call, k);
    if (previous == Option::count || call.inputIsChar(k)) {
        refuse(call, errorId::unknownOption, formatMessage("expected an option (%s), got %s.", optionList, given.text));
    }
    if (diagonalValueDue) {
        refuse(call, errorId::unknownOption,
               formatMessage("expected the diagonal value right after \"nodiag\", got %s after \"%s\".", given.text,
                             optionName(previous)));
    }
    if (previous == Option::nodiag) {
        refuse(call, errorId::unknownOption,
               formatMessage("expected an option after \"nodiag\" (%s takes no diagonal value), got %s.", call.module(),
                             given.text));
    }
    refuse(call, errorId::unknownOption,
           formatMessage("expected an option after \"%s\", which takes no value, got %s.", optionName(previous),
                         given.text));
}

// The options from input `first` on (after the first input, or after the
// operands), in any order and any case. With `takesDiagonalValue`, an input
// right after "nodiag" that is no text is the diagonal's value.
template <typename Call>
Options readOptions(const Call& call, bool takesDiagonalValue, int first = 1) {
    Options options;
    bool seen[static_cast<int>(Option::count)] = {};
    const auto given = [&seen](Option option) { return seen[static_cast<int>(option)]; };
    char text[16];
    Option previous = Option::count;
    for (int k = first; k < call.inputCount(); ++k) {
        if (!call.inputText(k, text, sizeof text)) {
            const bool diagonalValueDue = takesDiagonalValue && given(Option::nodiag) && options.diagonalArgument == 0;
            refuseAsNoOption(call, k, previous, diagonalValueDue);
        }
        const Option option = optionNamed(text);
        if (option == Option::count) {
            refuse(call, errorId::unknownOption,
                   formatMessage("expected an option (%s), got \"%s\".", optionList, text));
        }
        if (given(option)) {
            refuse(call, errorId::repeatedOption,
                   formatMessage("expected each option at most once, got \"%s\" twice.", optionName(option)));
        }
        seen[static_cast<int>(option)] = true;
        if (given(Option::upper) && given(Option::lower)) {
            refuse(call, errorId::conflictingOptions, formatMessage("expected \"upper\" or \"lower\", got both."));
        }
        previous = option;
        if (option == Option::nodiag && takesDiagonalValue && k + 1 < call.inputCount() && !call.inputIsChar(k + 1)) {
            requireDiagonalValue(call, k + 1);
            options.diagonalArgument = ++k;
            previous = Option::count;
        }
    }
    options.layout.triangle = given(Option::lower) ? Triangle::lower : Triangle::upper;
    options.layout.diagonal = !given(Option::nodiag);
    options.hermitian = given(Option::hermitian);
    return options;
}

}  // namespace tripack

#endif  // TRIPACK_OPTIONS_H
