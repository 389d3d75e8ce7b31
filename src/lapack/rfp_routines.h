// LAPACK's Cholesky routines on Rectangular Full Packed storage
// (kernels/rfp_layout.h), for each precision and real or complex elements:
// ?pftrf factors, ?pftrs solves through the factor, ?pftri inverts from it.
// Each C++ overload calls the one routine of its element type and returns
// LAPACK's INFO.
//
// Every argument is checked by the gateway before a call, so no routine
// ever reaches XERBLA: INFO is 0 or, for ?pftrf and ?pftri, the order at
// which the matrix is not positive definite or its factor singular.
#ifndef TRIPACK_RFP_ROUTINES_H
#define TRIPACK_RFP_ROUTINES_H

#include "lapack/fortran_types.h"

#include <complex>

extern "C" {
#define TRIPACK_RFP_ROUTINES(prefix, Element)                                                                \
    void TRIPACK_FORTRAN(prefix##pftrf)(const char* transr, const char* uplo, const tripack::lapack::Int* n, \
                                        Element* a, tripack::lapack::Int* info, tripack::lapack::CharLength, \
                                        tripack::lapack::CharLength);                                        \
    void TRIPACK_FORTRAN(prefix##pftrs)(const char* transr, const char* uplo, const tripack::lapack::Int* n, \
                                        const tripack::lapack::Int* nrhs, const Element* a, Element* b,      \
                                        const tripack::lapack::Int* ldb, tripack::lapack::Int* info,         \
                                        tripack::lapack::CharLength, tripack::lapack::CharLength);           \
    void TRIPACK_FORTRAN(prefix##pftri)(const char* transr, const char* uplo, const tripack::lapack::Int* n, \
                                        Element* a, tripack::lapack::Int* info, tripack::lapack::CharLength, \
                                        tripack::lapack::CharLength);
TRIPACK_RFP_ROUTINES(s, float)
TRIPACK_RFP_ROUTINES(d, double)
TRIPACK_RFP_ROUTINES(c, std::complex<float>)
TRIPACK_RFP_ROUTINES(z, std::complex<double>)
#undef TRIPACK_RFP_ROUTINES
}

namespace tripack::lapack {

// The matrices are in the normal form (TRANSR 'N'), of triangle `uplo`
// ('U' or 'L').
#define TRIPACK_RFP_OVERLOADS(prefix, Element)                                              \
    inline Int pftrf(char uplo, Int n, Element* a) {                                        \
        const char transr = 'N';                                                            \
        Int info = 0;                                                                       \
        TRIPACK_FORTRAN(prefix##pftrf)(&transr, &uplo, &n, a, &info, 1, 1);                 \
        return info;                                                                        \
    }                                                                                       \
    inline Int pftrs(char uplo, Int n, Int nrhs, const Element* a, Element* b) {            \
        const char transr = 'N';                                                            \
        const Int ldb = n > 0 ? n : 1;                                                      \
        Int info = 0;                                                                       \
        TRIPACK_FORTRAN(prefix##pftrs)(&transr, &uplo, &n, &nrhs, a, b, &ldb, &info, 1, 1); \
        return info;                                                                        \
    }                                                                                       \
    inline Int pftri(char uplo, Int n, Element* a) {                                        \
        const char transr = 'N';                                                            \
        Int info = 0;                                                                       \
        TRIPACK_FORTRAN(prefix##pftri)(&transr, &uplo, &n, a, &info, 1, 1);                 \
        return info;                                                                        \
    }
TRIPACK_RFP_OVERLOADS(s, float)
TRIPACK_RFP_OVERLOADS(d, double)
TRIPACK_RFP_OVERLOADS(c, std::complex<float>)
TRIPACK_RFP_OVERLOADS(z, std::complex<double>)
#undef TRIPACK_RFP_OVERLOADS

}  // namespace tripack::lapack

#endif  // TRIPACK_RFP_ROUTINES_H
