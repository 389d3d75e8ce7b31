// The conversions between the packed layouts and RFP against LAPACK's own
// ?tpttf and ?tfttp, called as a library: every order 0 .. 41 (both
// parities), each triangle and each TRANSR, real and complex, equal bit for
// bit, on one thread and on several.
#include "lapack/fortran_types.h"
#include "rfp_test_support.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

using tripack::lapack::CharLength;
using tripack::lapack::Int;

extern "C" {
// Declares both conversions for one element type. The prefix is pasted on before TRIPACK_FORTRAN
// sees the name, so s gives stpttf and stfttp. Fortran takes its arguments by address, so even the
// single letters and the order are pointers; the two trailing CharLength values are the lengths of
// the two character arguments, passed after the declared ones.
#define TRIPACK_CONVERSION_ROUTINES(prefix, Element)                                                            \
    void TRIPACK_FORTRAN(prefix##tpttf)(const char* transr, const char* uplo, const Int* n, const Element* ap,  \
                                        Element* arf, Int* info, CharLength, CharLength);                       \
    void TRIPACK_FORTRAN(prefix##tfttp)(const char* transr, const char* uplo, const Int* n, const Element* arf, \
                                        Element* ap, Int* info, CharLength, CharLength);
TRIPACK_CONVERSION_ROUTINES(s, float)
TRIPACK_CONVERSION_ROUTINES(d, double)
TRIPACK_CONVERSION_ROUTINES(c, std::complex<float>)
TRIPACK_CONVERSION_ROUTINES(z, std::complex<double>)
#undef TRIPACK_CONVERSION_ROUTINES
}

namespace {

using namespace rfptest;

// Left undefined, so an element type without a specialization below fails to compile instead of
// calling a routine of the wrong precision.
template <typename Element>
struct Lapack;
// Takes the letters and the order by value so that their addresses can be handed to Fortran, each
// letter with length 1. ASSERT_EQ needs a function returning void, so the converted elements come
// back only through the output pointer.
#define TRIPACK_LAPACK_CONVERSIONS(prefix, Element)                                            \
    template <>                                                                                \
    struct Lapack<Element> {                                                                   \
        static void toRfp(char transr, char uplo, Int n, const Element* ap, Element* arf) {    \
            Int info = 0;                                                                      \
            TRIPACK_FORTRAN(prefix##tpttf)(&transr, &uplo, &n, ap, arf, &info, 1, 1);          \
            ASSERT_EQ(info, 0);                                                                \
        }                                                                                      \
        static void toPacked(char transr, char uplo, Int n, const Element* arf, Element* ap) { \
            Int info = 0;                                                                      \
            TRIPACK_FORTRAN(prefix##tfttp)(&transr, &uplo, &n, arf, ap, &info, 1, 1);          \
            ASSERT_EQ(info, 0);                                                                \
        }                                                                                      \
    };
TRIPACK_LAPACK_CONVERSIONS(s, float)
TRIPACK_LAPACK_CONVERSIONS(d, double)
TRIPACK_LAPACK_CONVERSIONS(c, std::complex<float>)
TRIPACK_LAPACK_CONVERSIONS(z, std::complex<double>)
#undef TRIPACK_LAPACK_CONVERSIONS

template <typename Element>
class RfpLapackOracle : public ::testing::Test {};
using Elements = ::testing::Types<float, double, std::complex<float>, std::complex<double>>;
// Each TYPED_TEST below is instantiated once per type in Elements, with TypeParam as the element.
TYPED_TEST_SUITE(RfpLapackOracle, Elements);

// LAPACK's result is computed once per form and order and serves as the reference for both thread
// counts.
TYPED_TEST(RfpLapackOracle, PackedToRfpIsLapacksTpttf) {
    using Element = TypeParam;
    for (const Form& form : everyForm) {
        // The RFP rectangle depends on parity: untransposed, order 41 fills 41 by 21 and order 40
        // fills 41 by 20, which are 861 and 820 elements, the packed lengths of those orders.
        for (std::size_t n = 0; n <= 41; ++n) {
            const std::vector<Element> packed = distinctElements<Element>(triangular(n), 1);
            std::vector<Element> expected(triangular(n) + 1);  // LAPACK may touch arf[0] for n = 0
            Lapack<Element>::toRfp(form.transr<Element>(), form.uplo(), static_cast<Int>(n), packed.data(),
                                   expected.data());
            // Drops the spare element so that both byte strings have the same length; at order 0
            // both are empty and compare equal.
            expected.resize(triangular(n));
            for (const unsigned threads : {1u, 3u}) {
                // A fresh vector for each thread count, so elements written by the run before
                // cannot stand in for ones this run misses.
                std::vector<Element> ours(triangular(n));
                tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{packed.data()}, ours.data(),
                                     conversionOf(form, n), threads);
                // Bytes are compared because == takes -0.0 and 0.0 as equal, which would hide a
                // wrong sign on a zero, for instance after a conjugation.
                ASSERT_EQ(bytesOf(ours), bytesOf(expected))
                    << form.transr<Element>() << form.uplo() << ", order " << n << ", " << threads << " threads";
            }
        }
    }
}

// The input is made up directly in RFP order rather than taken from packedToRfp, so an error in
// one direction cannot be cancelled by the same error in the other.
TYPED_TEST(RfpLapackOracle, RfpToPackedIsLapacksTfttp) {
    using Element = TypeParam;
    for (const Form& form : everyForm) {
        for (std::size_t n = 0; n <= 41; ++n) {
            const std::vector<Element> rfp = distinctElements<Element>(triangular(n), 2);
            // The spare element keeps the output pointer on real storage at order 0; the resize
            // below removes it before the comparison.
            std::vector<Element> expected(triangular(n) + 1);
            Lapack<Element>::toPacked(form.transr<Element>(), form.uplo(), static_cast<Int>(n), rfp.data(),
                                      expected.data());
            expected.resize(triangular(n));
            for (const unsigned threads : {1u, 3u}) {
                std::vector<Element> ours(triangular(n));
                tripack::rfpToPacked(rfp.data(), tripack::ContiguousWriter<Element>{ours.data()}, conversionOf(form, n),
                                     threads);
                ASSERT_EQ(bytesOf(ours), bytesOf(expected))
                    << form.transr<Element>() << form.uplo() << ", order " << n << ", " << threads << " threads";
            }
        }
    }
}

}  // namespace
