// The Cholesky factorisation behind trichol, trilogdet, trisolve and triinv
// against the one behind chol: LAPACK's ?pftrf on RFP against ?potrf on the
// full matrix of the same order, on OpenBLAS's threads (OPENBLAS_NUM_THREADS
// sets them). Rows factor/TYPE/METHOD/ORDER, METHOD pftrf or potrf; each
// iteration restores the matrix before it is timed. The same diagonally
// dominant matrix, of every class, in both forms.
#include "bench_support.h"
#include "kernels/rfp_convert.h"
#include "lapack/rfp_routines.h"

#include <complex>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#define TRIPACK_POTRF(prefix, Element)                                                               \
    void TRIPACK_FORTRAN(prefix##potrf)(const char* uplo, const tripack::lapack::Int* n, Element* a, \
                                        const tripack::lapack::Int* lda, tripack::lapack::Int* info, \
                                        tripack::lapack::CharLength);
TRIPACK_POTRF(s, float)
TRIPACK_POTRF(d, double)
TRIPACK_POTRF(c, std::complex<float>)
TRIPACK_POTRF(z, std::complex<double>)
#undef TRIPACK_POTRF
}

namespace {

using tripack::lapack::Int;

void potrf(Int n, float* a, Int* info) { spotrf_("U", &n, a, &n, info, 1); }
void potrf(Int n, double* a, Int* info) { dpotrf_("U", &n, a, &n, info, 1); }
void potrf(Int n, std::complex<float>* a, Int* info) { cpotrf_("U", &n, a, &n, info, 1); }
void potrf(Int n, std::complex<double>* a, Int* info) { zpotrf_("U", &n, a, &n, info, 1); }

// Element (row, column) of the matrix factored: Hermitian, diagonally dominant.
template <typename Element>
Element element(std::size_t row, std::size_t column, std::size_t order) {
    if (row == column) return Element(static_cast<float>(order));
    const auto low = static_cast<float>((row * 7 + column * 13) % 101) / 101.0f;
    if constexpr (tripack::ElementTraits<Element>::complex) {
        const Element x(low, 0.5f - low);
        return row < column ? x : std::conj(x);
    } else {
        return Element(low);
    }
}

// Times factor(work) on a fresh copy of `saved` in every iteration; a
// matrix that does not factor ends the row with an error.
template <typename Element, typename Factor>
void timeFactor(benchmark::State& state, const std::vector<Element>& saved, const Factor& factor) {
    std::vector<Element> work(saved.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), saved.data(), saved.size() * sizeof(Element));
        state.ResumeTiming();
        if (factor(work.data()) != 0) {
            state.SkipWithError("not positive definite");
            break;
        }
        benchmark::ClobberMemory();
    }
}

template <typename Element>
void registerOrder(const std::string& type, std::size_t order) {
    const auto n = static_cast<Int>(order);
    const std::size_t length = order * (order + 1) / 2;
    std::vector<Element> packed(length);
    std::vector<Element> full(order * order);
    for (std::size_t column = 0; column < order; ++column) {
        for (std::size_t row = 0; row < order; ++row) {
            full[row + column * order] = element<Element>(row, column, order);
            if (row <= column) {
                packed[tripack::storedPosition(row, column, order, tripack::Layout{})] =
                    element<Element>(row, column, order);
            }
        }
    }
    std::vector<Element> rfp(length);
    tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{packed.data()}, rfp.data(),
                         tripack::RfpConversion{order, order, tripack::Triangle::upper, false, true}, 1);
    benchsupport::addRow("factor/" + type + "/pftrf", order, [rfp, n](benchmark::State& state) {
        timeFactor(state, rfp, [n](Element* a) { return tripack::lapack::pftrf('U', n, a); });
    });
    benchsupport::addRow("factor/" + type + "/potrf", order, [full, n](benchmark::State& state) {
        timeFactor(state, full, [n](Element* a) {
            Int info = 0;
            potrf(n, a, &info);
            return info;
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::size_t order : {2000, 4000}) {
        registerOrder<float>("single", order);
        registerOrder<double>("double", order);
        registerOrder<std::complex<float>>("single-complex", order);
        registerOrder<std::complex<double>>("double-complex", order);
    }
    return benchsupport::runRows(argc, argv);
}
