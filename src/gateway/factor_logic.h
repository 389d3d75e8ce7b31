// What the functions that compute through the Cholesky factor of packed
// matrices (trichol, trisolve, trilogdet, triinv) check and share: their
// options, their classes (single or double, real or complex), the packed
// input's pages and order within LAPACK's integer, the working copy in RFP,
// and reading and writing packed pages in the host's form of complex data.
#ifndef TRIPACK_FACTOR_LOGIC_H
#define TRIPACK_FACTOR_LOGIC_H

#include "gateway/general_unpack.h"
#include "kernels/huge_pages.h"
#include "kernels/rfp_convert.h"
#include "lapack/fortran_types.h"
#include "lapack/rfp_routines.h"

#include <algorithm>
#include <complex>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace tripack {

struct FactorOptions {
    Triangle triangle = Triangle::upper;
    bool factorGiven = false;  // "chol": the packed input is a factor from trichol
};

inline constexpr const char* factorOptionList = "\"upper\", \"lower\", \"hermitian\" or \"chol\"";

// The options from input `first` on, in any order and any case: "upper" or
// "lower", "hermitian" (which changes nothing: the matrix is Hermitian
// already), and where `takesFactor`, "chol". "nodiag" is refused: a
// factorisation needs the diagonal.
template <typename Call>
FactorOptions readFactorOptions(const Call& call, int first, bool takesFactor) {
    FactorOptions options;
    bool seen[static_cast<int>(Option::count) + 1] = {};
    const int cholOption = static_cast<int>(Option::count);
    char text[16];
    for (int k = first; k < call.inputCount(); ++k) {
        if (!call.inputText(k, text, sizeof text)) {
            refuse(call, errorId::unknownOption,
                   formatMessage("expected an option (%s), got %s.", takesFactor ? factorOptionList : optionList,
                                 describeInput(call, k).text));
        }
        const Option option = optionNamed(text);
        const bool chol = takesFactor && sameIgnoringCase(text, "chol");
        if (option == Option::nodiag) {
            refuse(
                call, errorId::diagonalRequired,
                formatMessage("expected a layout with the diagonal, which %s needs, got \"nodiag\".", call.module()));
        }
        if (option == Option::count && !chol) {
            refuse(call, errorId::unknownOption,
                   formatMessage("expected an option (%s), got \"%s\".",
                                 takesFactor ? factorOptionList : "\"upper\", \"lower\" or \"hermitian\"", text));
        }
        const int index = chol ? cholOption : static_cast<int>(option);
        if (seen[index]) {
            refuse(call, errorId::repeatedOption,
                   formatMessage("expected each option at most once, got \"%s\" twice.",
                                 chol ? "chol" : optionName(option)));
        }
        seen[index] = true;
        if (seen[static_cast<int>(Option::upper)] && seen[static_cast<int>(Option::lower)]) {
            refuse(call, errorId::conflictingOptions, formatMessage("expected \"upper\" or \"lower\", got both."));
        }
    }
    options.triangle = seen[static_cast<int>(Option::lower)] ? Triangle::lower : Triangle::upper;
    options.factorGiven = seen[cholOption];
    return options;
}

// Input k is full, single or double, real or complex.
template <typename Call>
ArrayFacts requireFloatingInput(const Call& call, int k, const char* name) {
    const ArrayFacts facts = call.inputFacts(k);
    if (facts.sparse) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected %s to be a full array, got %s.", name, describeSparse(call, k, facts).text));
    }
    if (facts.valueClass != ValueClass::singleClass && facts.valueClass != ValueClass::doubleClass) {
        const ClassNameText className = classNameOf(call, k, facts);
        refuse(call, errorId::invalidClass,
               formatMessage("expected %s to be a single or double array, got %s %s array.", name,
                             articleFor(className.text), className.text));
    }
    return facts;
}

// The most elements LAPACK's integer counts.
inline constexpr std::size_t largestLapackCount() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<lapack::Int>::max());
    return largest > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                             : static_cast<std::size_t>(largest);
}

// The largest order whose packed length LAPACK's integer counts: 65535 for
// 32-bit integers.
inline std::size_t largestLapackOrder() {
    std::size_t low = 0;
    std::size_t high = std::size_t{1} << (std::numeric_limits<std::size_t>::digits / 2);
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        std::size_t length = 0;
        if (layoutLength(middle, true, length) && length <= largestLapackCount()) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

// The packed input, input 0: its facts, data, order and pages.
struct PackedInput {
    ArrayFacts facts;
    ArrayData data;
    std::size_t order;
    std::size_t length;  // of each page
    std::size_t pages;
    bool row;  // a 1-by-T row, whose packed results come as rows
};

template <typename Call>
PackedInput readPackedShape(const Call& call, const ArrayFacts& facts, const ArrayData& data) {
    const Shape shape = call.inputShape(0);
    const PackedColumns columns = packedColumns(call, facts, shape);
    const std::size_t order = orderOfPackedLength(call, columns, Layout{});
    if (order > largestLapackOrder()) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected an order of at most %llu, whose packed length LAPACK's integer counts, "
                             "got order %llu.",
                             printable(largestLapackOrder()), printable(order)));
    }
    const bool row = shape.count == 2 && shape.extent[0] == 1 && shape.extent[1] != 1;
    return {facts, data, order, columns.length, columns.count, row};
}

// The shape of K packed results of `length` each: a row for a row input.
inline Shape packedResultShape(const PackedInput& input, std::size_t length) {
    return input.row ? Shape{{1, length}, 2} : Shape{{length, input.pages}, 2};
}

// A working array of `count` elements, uninitialised, refused as
// outOfMemory where there is no memory for it.
template <typename Element>
struct WorkingArray {
    struct Free {
        void operator()(Element* data) const { ::operator delete(data); }
    };
    std::unique_ptr<Element, Free> owner;
    Element* data() const { return owner.get(); }
};

template <typename Element, typename Call>
WorkingArray<Element> makeScratch(const Call& call, std::size_t count) {
    WorkingArray<Element> scratch;
    if (count == 0) return scratch;
    const std::size_t bytes = count * sizeof(Element);
    scratch.owner.reset(static_cast<Element*>(::operator new(bytes, std::nothrow)));
    if (scratch.data() == nullptr) {
        refuse(call, errorId::outOfMemory,
               formatMessage("expected to allocate a working array of %llu bytes, but there was no memory for it.",
                             printable(bytes)));
    }
    adviseHugePages(scratch.data(), bytes);
    return scratch;
}

// Calls use(reader) with a reader of page `page` of a packed array of
// `facts` as elements of `Element`: complex arrays interleaved or as two
// parts, of either precision.
template <typename Element, typename Use>
void withPageReader(const ArrayFacts& facts, const ArrayData& data, std::size_t length, std::size_t page,
                    const Use& use) {
    const auto read = [&](auto part) {
        using Part = decltype(part);
        const std::size_t offset = page * length;
        if constexpr (ElementTraits<Element>::complex) {
            if (data.imaginary != nullptr) {
                use(SplitReader<Part, Element>{static_cast<const Part*>(data.real) + offset,
                                               static_cast<const Part*>(data.imaginary) + offset});
            } else {
                use(ContiguousReader<std::complex<Part>, Element>{static_cast<const std::complex<Part>*>(data.real) +
                                                                  offset});
            }
        } else {
            use(ContiguousReader<Part, Element>{static_cast<const Part*>(data.real) + offset});
        }
    };
    if (facts.valueClass == ValueClass::doubleClass) {
        read(double{});
    } else {
        read(float{});
    }
}

// Calls use(writer) with a writer of page `page` of an output of the
// precision and complexity of `Element`.
template <typename Element, typename Use>
void withPageWriter(const OutputArrays& output, std::size_t length, std::size_t page, const Use& use) {
    using Part = typename ElementTraits<Element>::Real;
    const std::size_t offset = page * length;
    if constexpr (ElementTraits<Element>::complex) {
        if (output.imaginary != nullptr) {
            use(SplitWriter<Part>{static_cast<Part*>(output.real) + offset,
                                  static_cast<Part*>(output.imaginary) + offset});
            return;
        }
    }
    use(ContiguousWriter<Element>{static_cast<Element*>(output.real) + offset});
}

inline char lapackTriangle(Triangle triangle) { return triangle == Triangle::upper ? 'U' : 'L'; }

inline RfpConversion rfpOf(std::size_t order, std::size_t packedOrder, Triangle triangle) {
    return {order, packedOrder, triangle, false, true};
}

// The threads a conversion of `count` elements takes: from a smaller size
// than a fill's, as each conversion both reads and writes that many
// elements, between BLAS calls whose own threads are awake.
template <typename Element>
unsigned conversionThreads(std::size_t count) {
    const std::size_t bytes = count * sizeof(Element);
    if (bytes < rfpThreadedBytes) return 1;
    return fillThreadCount(std::max(bytes, threadedFillBytes));  // a fill's count for a large one
}

// " of page 3" for inputs of several pages, "" for one.
struct PageText {
    char text[48];
};
inline PageText pageText(std::size_t page, std::size_t pages) {
    PageText described{};
    if (pages > 1) std::snprintf(described.text, sizeof described.text, " (page %llu)", printable(page + 1));
    return described;
}

template <typename Call>
[[noreturn]] void refuseNonFinite(const Call& call, std::size_t page, std::size_t pages) {
    refuse(
        call, errorId::notFinite,
        formatMessage("expected a matrix of finite elements, got one with NaN or Inf%s.", pageText(page, pages).text));
}

template <typename Call>
[[noreturn]] void refuseNotPositiveDefinite(const Call& call, lapack::Int info, std::size_t page, std::size_t pages) {
    refuse(call, errorId::notPositiveDefinite,
           formatMessage("expected a positive definite matrix, got one whose leading block of order %llu is not%s.",
                         static_cast<unsigned long long>(info), pageText(page, pages).text));
}

// Page `page` of the packed input into `rfp`, factored unless the input is
// a factor already. Refuses a non-finite matrix or one that does not factor.
template <typename Element, typename Call>
void factorPage(const Call& call, const PackedInput& input, const FactorOptions& options, std::size_t page,
                Element* rfp) {
    const RfpConversion conversion = rfpOf(input.order, input.order, options.triangle);
    bool finite = true;
    withPageReader<Element>(input.facts, input.data, input.length, page, [&](const auto& reader) {
        finite = packedToRfp(reader, rfp, conversion, conversionThreads<Element>(input.length));
    });
    if (options.factorGiven) return;
    if (!finite) refuseNonFinite(call, page, input.pages);
    const lapack::Int info =
        lapack::pftrf(lapackTriangle(options.triangle), static_cast<lapack::Int>(input.order), rfp);
    if (info != 0) refuseNotPositiveDefinite(call, info, page, input.pages);
}

}  // namespace tripack

#endif  // TRIPACK_FACTOR_LOGIC_H
