// The gateway of trisolve: X = trisolve(v, B) solves A X = B for each page
// of packed positive definite matrices through their Cholesky factor in
// RFP; trisolve(R, B, "chol") takes the factor. B is n-by-m-by-KB; its
// pages and the packed matrix's K pages are as many, or one of the two is
// one page for every page of the other.
//
// X is single if either operand is, complex if either is. The solve runs
// in X's precision: on complex elements where A is complex; where only B
// is, on the real factor, with B's real and imaginary parts as 2m real
// columns.
#ifndef TRIPACK_SOLVE_GATEWAY_H
#define TRIPACK_SOLVE_GATEWAY_H

#include "gateway/factor_gateways.h"

#include <complex>
#include <cstddef>

namespace tripack {

// Part `imaginary` (0 for none) of element k of an array of `facts`, in
// the host's form, of precision Source.
template <typename Source>
Source partOf(const ArrayFacts& facts, const ArrayData& data, std::size_t k, bool imaginary) {
    const auto* real = static_cast<const Source*>(data.real);
    if (!facts.complex) return imaginary ? Source(0) : real[k];
    if (data.imaginary != nullptr) return imaginary ? static_cast<const Source*>(data.imaginary)[k] : real[k];
    return real[2 * k + (imaginary ? 1 : 0)];
}

// B's right-hand sides, from one of its pages.
struct RightHandSides {
    ArrayFacts facts;
    ArrayData data;
    std::size_t rows;
    std::size_t columns;
    std::size_t pages;
};

// Page `page` of B into the working right-hand sides of the solve: complex
// elements, or real ones (with the imaginary parts as further columns
// where B is complex and the solve real).
template <typename Element, typename Source>
void fillWork(const RightHandSides& b, std::size_t page, Element* work) {
    const std::size_t count = b.rows * b.columns;
    ArrayData data = b.data;
    const std::size_t step = b.facts.complex && data.imaginary == nullptr ? 2 : 1;
    data.real = static_cast<const Source*>(data.real) + page * count * step;
    if (data.imaginary != nullptr) data.imaginary = static_cast<const Source*>(data.imaginary) + page * count;
    using Part = typename ElementTraits<Element>::Real;
    for (std::size_t k = 0; k < count; ++k) {
        const auto real = static_cast<Part>(partOf<Source>(b.facts, data, k, false));
        if constexpr (ElementTraits<Element>::complex) {
            work[k] = Element(real, static_cast<Part>(partOf<Source>(b.facts, data, k, true)));
        } else {
            work[k] = real;
            if (b.facts.complex) work[count + k] = static_cast<Part>(partOf<Source>(b.facts, data, k, true));
        }
    }
}

// The working solution of page `page` into X, where X is not the work itself.
template <typename Element>
void writeSolution(const Element* work, const OutputArrays& x, std::size_t count, std::size_t page) {
    using Part = typename ElementTraits<Element>::Real;
    auto* real = static_cast<Part*>(x.real);
    auto* imaginary = static_cast<Part*>(x.imaginary);
    for (std::size_t k = 0; k < count; ++k) {
        Part re;
        Part im;
        if constexpr (ElementTraits<Element>::complex) {
            re = work[k].real();
            im = work[k].imag();
        } else {
            re = work[k];
            im = work[count + k];
        }
        if (imaginary != nullptr) {
            real[page * count + k] = re;
            imaginary[page * count + k] = im;
        } else {
            real[2 * (page * count + k)] = re;
            real[2 * (page * count + k) + 1] = im;
        }
    }
}

template <typename Element, typename Call>
void solvePages(Call& call, const PackedInput& input, const FactorOptions& options, const RightHandSides& b,
                const ArrayFacts& xFacts, const Shape& xShape, std::size_t pages) {
    const std::size_t count = b.rows * b.columns;
    const bool realSolveOfComplex = !ElementTraits<Element>::complex && b.facts.complex;
    const std::size_t rightHandSides = b.columns * (realSolveOfComplex ? 2 : 1);
    const WorkingArray<Element> rfp = makeScratch<Element>(call, input.length);
    // X is the work itself where it holds elements of Element.
    const bool inPlace = ElementTraits<Element>::complex ? Call::interleavesComplex : !b.facts.complex;
    const WorkingArray<Element> scratchWork =
        makeScratch<Element>(call, inPlace ? 0 : count * (realSolveOfComplex ? 2 : 1));
    OutputArrays x{};
    if (pages != 1) x = createOutputOrRefuse(call, xFacts, xShape);
    for (std::size_t page = 0; page < pages; ++page) {
        if (page == 0 || input.pages > 1) factorPage(call, input, options, input.pages > 1 ? page : 0, rfp.data());
        if (pages == 1) x = createOutputOrRefuse(call, xFacts, xShape);
        Element* work = inPlace ? static_cast<Element*>(x.real) + page * count : scratchWork.data();
        const std::size_t bPage = b.pages > 1 ? page : 0;
        if (b.facts.valueClass == ValueClass::doubleClass) {
            fillWork<Element, double>(b, bPage, work);
        } else {
            fillWork<Element, float>(b, bPage, work);
        }
        lapack::pftrs(lapackTriangle(options.triangle), static_cast<lapack::Int>(input.order),
                      static_cast<lapack::Int>(rightHandSides), rfp.data(), work);
        if (!inPlace) writeSolution(work, x, count, page);
    }
}

template <typename Call>
RightHandSides readRightHandSides(const Call& call, const ArrayFacts& facts, const ArrayData& data,
                                  const PackedInput& input) {
    const Shape shape = call.inputShape(1);
    if (shape.count > 3) {
        refuse(call, errorId::tooManyDimensions,
               formatMessage("expected B of at most 3 dimensions, got %s.",
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    const RightHandSides b{facts, data, shape.extent[0], shape.extent[1], shape.count == 3 ? shape.extent[2] : 1};
    if (b.rows != input.order) {
        refuse(call, errorId::sizeMismatch,
               formatMessage("expected B with %llu rows, the packed matrix's order, got %s.", printable(input.order),
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    if (b.pages != input.pages && b.pages != 1 && input.pages != 1) {
        refuse(call, errorId::sizeMismatch,
               formatMessage("expected B of 1 page or of the packed matrix's %llu, got %llu pages.",
                             printable(input.pages), printable(b.pages)));
    }
    // A real factor solves complex B's two parts as one real matrix.
    const std::size_t parts = facts.complex && !input.facts.complex ? 2 : 1;
    if (b.columns > largestLapackCount() / parts / (b.rows > 0 ? b.rows : 1)) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected B with at most %llu elements per page, which LAPACK's integer counts, got %s.",
                             printable(largestLapackCount() / parts),
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    return b;
}

template <typename Call>
void solveGateway(Call& call) {
    requireFactorCounts(call, 2, 1, "a packed vector or a matrix of packed columns, and B");
    const ArrayFacts aFacts = requireFloatingInput(call, 0, "the packed matrix");
    const ArrayFacts bFacts = requireFloatingInput(call, 1, "B");
    const FactorOptions options = readFactorOptions(call, 2, true);
    const ArrayData aData = call.inputData(0);
    const ArrayData bData = call.inputData(1);
    const PackedInput input = readPackedShape(call, aFacts, aData);
    const RightHandSides b = readRightHandSides(call, bFacts, bData, input);
    const std::size_t pages = input.pages == 1 ? b.pages : input.pages;
    const bool single = aFacts.valueClass == ValueClass::singleClass || bFacts.valueClass == ValueClass::singleClass;
    const ArrayFacts xFacts{single ? ValueClass::singleClass : ValueClass::doubleClass, false,
                            aFacts.complex || bFacts.complex};
    const Shape shape = pages == 1 ? Shape{{b.rows, b.columns}, 2} : Shape{{b.rows, b.columns, pages}, 3};
    requireOutputFits(call, xFacts, shape);
    const auto solve = [&](auto element) {
        solvePages<decltype(element)>(call, input, options, b, xFacts, shape, pages);
    };
    if (single) {
        if (aFacts.complex) return solve(std::complex<float>{});
        return solve(float{});
    }
    if (aFacts.complex) return solve(std::complex<double>{});
    solve(double{});
}

}  // namespace tripack

#endif  // TRIPACK_SOLVE_GATEWAY_H
