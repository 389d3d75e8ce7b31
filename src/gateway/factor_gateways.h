// The gateways of trichol, trilogdet and triinv: each page of a T-by-K
// array of packed positive definite matrices (or one 1-by-T row) through
// LAPACK's Cholesky factorisation in RFP, one working page in RFP at a
// time.
#ifndef TRIPACK_FACTOR_GATEWAYS_H
#define TRIPACK_FACTOR_GATEWAYS_H

#include "gateway/factor_logic.h"

#include <cmath>
#include <complex>
#include <cstddef>

namespace tripack {

// At least `inputs` inputs and at most `outputs` outputs.
template <typename Call>
void requireFactorCounts(const Call& call, int inputs, int outputs, const char* expectedInputs) {
    if (call.inputCount() < inputs) {
        refuse(call, errorId::notEnoughInputs,
               formatMessage("expected at least %d input%s (%s), got %d.", inputs, inputs == 1 ? "" : "s",
                             expectedInputs, call.inputCount()));
    }
    if (call.outputCount() > outputs) {
        refuse(call, errorId::tooManyOutputs,
               formatMessage("expected at most %d output%s, got %d.", outputs, outputs == 1 ? "" : "s",
                             call.outputCount()));
    }
}

// The first input and its options, as every one of these gateways reads them.
template <typename Call>
PackedInput readFactorInput(Call& call, FactorOptions& options, int firstOption, bool takesFactor) {
    const ArrayFacts facts = requireFloatingInput(call, 0, "the packed matrix");
    options = readFactorOptions(call, firstOption, takesFactor);
    const ArrayData data = call.inputData(0);
    return readPackedShape(call, facts, data);
}

// Calls compute(Element{}) with the element type of the packed input.
template <typename Compute>
void withElementOf(const ArrayFacts& facts, const Compute& compute) {
    if (facts.valueClass == ValueClass::doubleClass) {
        if (facts.complex) return compute(std::complex<double>{});
        return compute(double{});
    }
    if (facts.complex) return compute(std::complex<float>{});
    compute(float{});
}

// The counts, input and options of trichol, trilogdet and triinv, then
// pages(Element{}, input, options) for the input's element type. With
// `takesFactor`, "chol" is an option.
template <typename Call, typename Pages>
void runFactorGateway(Call& call, int outputs, bool takesFactor, const Pages& pages) {
    requireFactorCounts(call, 1, outputs, "a packed vector or a matrix of packed columns");
    FactorOptions options;
    const PackedInput input = readFactorInput(call, options, 1, takesFactor);
    withElementOf(input.facts, [&](auto element) { pages(element, input, options); });
}

inline std::size_t packedLengthOf(std::size_t order) {
    std::size_t length = 0;
    layoutLength(order, true, length);
    return length;
}

// The order of the leading block that factors and the order at which the
// page fails (0 for none): the page in `rfp` holds that block's factor.
struct PartialFactor {
    std::size_t block;
    std::size_t failure;
};

// Factors page `page`, or where it does not factor, the leading block
// before the first order that holds a non-finite element or fails.
template <typename Element>
PartialFactor factorLeadingBlock(const PackedInput& input, Triangle triangle, std::size_t page, Element* rfp) {
    PartialFactor result{input.order, 0};
    withPageReader<Element>(input.facts, input.data, input.length, page, [&](const auto& reader) {
        const unsigned threads = conversionThreads<Element>(input.length);
        if (!packedToRfp(reader, rfp, rfpOf(input.order, input.order, triangle), threads)) {
            result.failure = firstNonFiniteOrder(reader, input.order, triangle);
            result.block = result.failure - 1;
            packedToRfp(reader, rfp, rfpOf(result.block, input.order, triangle), threads);
        }
        for (;;) {
            const lapack::Int info =
                lapack::pftrf(lapackTriangle(triangle), static_cast<lapack::Int>(result.block), rfp);
            if (info == 0) break;
            result.failure = static_cast<std::size_t>(info);
            result.block = result.failure - 1;
            packedToRfp(reader, rfp, rfpOf(result.block, input.order, triangle), threads);
        }
    });
    return result;
}

// R = trichol(v), [R, p] = trichol(v): with p, a page that does not factor
// gives its leading block's factor, 0 elsewhere, and the order where it
// fails; one such page alone gives the block's factor alone, as chol does.
template <typename Element, typename Call>
void choleskyPages(Call& call, const PackedInput& input, const FactorOptions& options) {
    const bool reports = call.outputCount() == 2;
    const WorkingArray<Element> rfp = makeScratch<Element>(call, input.length);
    OutputArrays factor{};
    OutputArrays failures{};
    const auto createOutputs = [&](std::size_t length) {
        factor = createOutputOrRefuse(call, input.facts, packedResultShape(input, length));
        if (reports) {
            const Shape shape{{1, input.pages}, 2};
            failures = call.createOutputAt(1, ValueClass::doubleClass, false, shape);
            if (!failures.created) {
                refuse(call, errorId::outOfMemory,
                       formatMessage("expected to create a %s double output, but the host could not allocate it.",
                                     describeShape(shape).text));
            }
        }
    };
    if (input.pages != 1) createOutputs(input.length);
    for (std::size_t page = 0; page < input.pages; ++page) {
        PartialFactor result{input.order, 0};
        if (reports) {
            result = factorLeadingBlock(input, options.triangle, page, rfp.data());
        } else {
            factorPage(call, input, options, page, rfp.data());
        }
        const bool alone = input.pages == 1;
        if (alone) createOutputs(packedLengthOf(result.block));
        const std::size_t packedOrder = alone ? result.block : input.order;
        const std::size_t length = alone ? packedLengthOf(result.block) : input.length;
        withPageWriter<Element>(factor, length, alone ? 0 : page, [&](const auto& writer) {
            rfpToPacked(rfp.data(), writer, rfpOf(result.block, packedOrder, options.triangle),
                        conversionThreads<Element>(length));
            if (packedOrder > result.block) {
                zeroOutsideLeadingBlock<Element>(writer, packedOrder, result.block, options.triangle);
            }
        });
        if (reports) static_cast<double*>(failures.real)[page] = static_cast<double>(result.failure);
    }
}

template <typename Call>
void choleskyGateway(Call& call) {
    runFactorGateway(call, 2, false, [&](auto element, const PackedInput& input, const FactorOptions& options) {
        choleskyPages<decltype(element)>(call, input, options);
    });
}

// d = trilogdet(v), trilogdet(R, "chol"): 2 sum(log(diag(R))) for each
// page, summed in double.
template <typename Element, typename Call>
void logDeterminantPages(Call& call, const PackedInput& input, const FactorOptions& options) {
    const std::size_t working = options.factorGiven ? 0 : input.length;
    const WorkingArray<Element> rfp = makeScratch<Element>(call, working);
    const WorkingArray<double> sums = makeScratch<double>(call, input.pages);
    for (std::size_t page = 0; page < input.pages; ++page) {
        double sum = 0;
        if (options.factorGiven) {
            const Layout layout{options.triangle, true};
            withPageReader<Element>(input.facts, input.data, input.length, page, [&](const auto& reader) {
                for (std::size_t k = 0; k < input.order; ++k) {
                    sum += std::log(static_cast<double>(std::real(reader(storedPosition(k, k, input.order, layout)))));
                }
            });
        } else {
            factorPage(call, input, options, page, rfp.data());
            for (std::size_t k = 0; k < input.order; ++k) {
                const Element x = rfp.data()[rfpDiagonalOffset(input.order, options.triangle, k)];
                sum += std::log(static_cast<double>(std::real(x)));
            }
        }
        sums.data()[page] = 2 * sum;
    }
    const ArrayFacts real{input.facts.valueClass, false, false};
    const OutputArrays output = createOutputOrRefuse(call, real, Shape{{1, input.pages}, 2});
    for (std::size_t page = 0; page < input.pages; ++page) {
        if (input.facts.valueClass == ValueClass::doubleClass) {
            static_cast<double*>(output.real)[page] = sums.data()[page];
        } else {
            static_cast<float*>(output.real)[page] = static_cast<float>(sums.data()[page]);
        }
    }
}

template <typename Call>
void logDeterminantGateway(Call& call) {
    runFactorGateway(call, 1, true, [&](auto element, const PackedInput& input, const FactorOptions& options) {
        logDeterminantPages<decltype(element)>(call, input, options);
    });
}

// w = triinv(v), triinv(R, "chol"): the packed inverse of each page.
template <typename Element, typename Call>
void inversePages(Call& call, const PackedInput& input, const FactorOptions& options) {
    const WorkingArray<Element> rfp = makeScratch<Element>(call, input.length);
    OutputArrays inverse{};
    const Shape shape = packedResultShape(input, input.length);
    if (input.pages != 1) inverse = createOutputOrRefuse(call, input.facts, shape);
    for (std::size_t page = 0; page < input.pages; ++page) {
        factorPage(call, input, options, page, rfp.data());
        const lapack::Int info =
            lapack::pftri(lapackTriangle(options.triangle), static_cast<lapack::Int>(input.order), rfp.data());
        if (info != 0) {
            refuse(call, errorId::notPositiveDefinite,
                   formatMessage("expected a factor with no zero on its diagonal, got 0 at (%llu,%llu)%s.",
                                 static_cast<unsigned long long>(info), static_cast<unsigned long long>(info),
                                 pageText(page, input.pages).text));
        }
        if (input.pages == 1) inverse = createOutputOrRefuse(call, input.facts, shape);
        withPageWriter<Element>(inverse, input.length, page, [&](const auto& writer) {
            rfpToPacked(rfp.data(), writer, rfpOf(input.order, input.order, options.triangle),
                        conversionThreads<Element>(input.length));
        });
    }
}

template <typename Call>
void inverseGateway(Call& call) {
    runFactorGateway(call, 1, true, [&](auto element, const PackedInput& input, const FactorOptions& options) {
        inversePages<decltype(element)>(call, input, options);
    });
}

}  // namespace tripack

#endif  // TRIPACK_FACTOR_GATEWAYS_H
