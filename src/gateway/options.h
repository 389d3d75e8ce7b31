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

enum class Flag { upper, lower, nodiag, hermitian, count };

inline const char* flagName(Flag flag) {
    switch (flag) {
        case Flag::upper: return "upper";
        case Flag::lower: return "lower";
        case Flag::nodiag: return "nodiag";
        case Flag::hermitian: return "hermitian";
        case Flag::count: break;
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

// The flag `text` names, or Flag::count for none.
inline Flag flagNamed(const char* text) {
    for (int k = 0; k < static_cast<int>(Flag::count); ++k) {
        if (sameIgnoringCase(text, flagName(static_cast<Flag>(k)))) return static_cast<Flag>(k);
    }
    return Flag::count;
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

// The flags after the first input, in any order and any case. With `takesDiagonalValue`, an input
// right after "nodiag" that is no text is the diagonal's value.
template <typename Call>
Options readOptions(const Call& call, bool takesDiagonalValue) {
    Options options;
    bool seen[static_cast<int>(Flag::count)] = {};
    const auto given = [&seen](Flag flag) { return seen[static_cast<int>(flag)]; };
    char text[16];
    for (int k = 1; k < call.inputCount(); ++k) {
        if (!call.inputText(k, text, sizeof text)) {
            refuse(call, errorId::unknownOption,
                   formatMessage("expected an option (%s), got %s.", optionList, describeInput(call, k).text));
        }
        const Flag flag = flagNamed(text);
        if (flag == Flag::count) {
            refuse(call, errorId::unknownOption, formatMessage("expected an option (%s), got \"%s\".", optionList, text));
        }
        if (given(flag)) {
            refuse(call, errorId::repeatedOption,
                   formatMessage("expected each option at most once, got \"%s\" twice.", flagName(flag)));
        }
        seen[static_cast<int>(flag)] = true;
        if (given(Flag::upper) && given(Flag::lower)) {
            refuse(call, errorId::conflictingOptions, formatMessage("expected \"upper\" or \"lower\", got both."));
        }
        if (flag == Flag::nodiag && takesDiagonalValue && k + 1 < call.inputCount() && !call.inputIsChar(k + 1)) {
            requireDiagonalValue(call, k + 1);
            options.diagonalArgument = ++k;
        }
    }
    options.layout.triangle = given(Flag::lower) ? Triangle::lower : Triangle::upper;
    options.layout.diagonal = !given(Flag::nodiag);
    options.hermitian = given(Flag::hermitian);
    return options;
}

}  // namespace tripack

#endif  // TRIPACK_OPTIONS_H
