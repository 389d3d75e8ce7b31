// The host's BLAS products: a block times a matrix (?gemm) and a block
// times a vector (?gemv).
// Each is overloaded by element type, so the product code is written once
// for the four classes. Every call here takes alpha = 1.
#ifndef TRIPACK_BLAS_PRODUCTS_H
#define TRIPACK_BLAS_PRODUCTS_H

#include "lapack/fortran_types.h"

#include <complex>

// C linkage inside the namespace: the symbols are the Fortran ones, the
// names stay out of the global namespace.
namespace tripack::lapack {
extern "C" {

#define TRIPACK_DECLARE_GEMM(name, T)                                                                                 \
    void TRIPACK_FORTRAN(name)(const char* transa, const char* transb, const Int* m, const Int* n, const Int* k,      \
                               const T* alpha, const T* a, const Int* lda, const T* b, const Int* ldb, const T* beta, \
                               T* c, const Int* ldc, CharLength, CharLength);
TRIPACK_DECLARE_GEMM(sgemm, float)
TRIPACK_DECLARE_GEMM(dgemm, double)
TRIPACK_DECLARE_GEMM(cgemm, std::complex<float>)
TRIPACK_DECLARE_GEMM(zgemm, std::complex<double>)
#undef TRIPACK_DECLARE_GEMM

#define TRIPACK_DECLARE_GEMV(name, T)                                                                             \
    void TRIPACK_FORTRAN(name)(const char* trans, const Int* m, const Int* n, const T* alpha, const T* a,         \
                               const Int* lda, const T* x, const Int* incx, const T* beta, T* y, const Int* incy, \
                               CharLength);
TRIPACK_DECLARE_GEMV(sgemv, float)
TRIPACK_DECLARE_GEMV(dgemv, double)
TRIPACK_DECLARE_GEMV(cgemv, std::complex<float>)
TRIPACK_DECLARE_GEMV(zgemv, std::complex<double>)
#undef TRIPACK_DECLARE_GEMV
}

// C += op(A) B, op(A) m-by-k, B k-by-n; `trans` is 'N', 'T' or 'C'.
#define TRIPACK_BLOCK_TIMES_ADD(T, routine)                                                                    \
    inline void blockTimesAdd(char trans, Int m, Int n, Int k, const T* a, Int lda, const T* b, Int ldb, T* c, \
                              Int ldc) {                                                                       \
        const T one(1);                                                                                        \
        const char plain = 'N';                                                                                \
        TRIPACK_FORTRAN(routine)(&trans, &plain, &m, &n, &k, &one, a, &lda, b, &ldb, &one, c, &ldc, 1, 1);     \
    }
TRIPACK_BLOCK_TIMES_ADD(float, sgemm)
TRIPACK_BLOCK_TIMES_ADD(double, dgemm)
TRIPACK_BLOCK_TIMES_ADD(std::complex<float>, cgemm)
TRIPACK_BLOCK_TIMES_ADD(std::complex<double>, zgemm)
#undef TRIPACK_BLOCK_TIMES_ADD

// y += op(A) x, op(A) m-by-k.
#define TRIPACK_BLOCK_TIMES_VECTOR_ADD(T, routine)                                                     \
    inline void blockTimesVectorAdd(char trans, Int m, Int k, const T* a, Int lda, const T* x, T* y) { \
        const T one(1);                                                                                \
        const Int step = 1;                                                                            \
        const Int rows = trans == 'N' ? m : k;                                                         \
        const Int columns = trans == 'N' ? k : m;                                                      \
        TRIPACK_FORTRAN(routine)(&trans, &rows, &columns, &one, a, &lda, x, &step, &one, y, &step, 1); \
    }
TRIPACK_BLOCK_TIMES_VECTOR_ADD(float, sgemv)
TRIPACK_BLOCK_TIMES_VECTOR_ADD(double, dgemv)
TRIPACK_BLOCK_TIMES_VECTOR_ADD(std::complex<float>, cgemv)
TRIPACK_BLOCK_TIMES_VECTOR_ADD(std::complex<double>, zgemv)
#undef TRIPACK_BLOCK_TIMES_VECTOR_ADD

}  // namespace tripack::lapack

#endif  // TRIPACK_BLAS_PRODUCTS_H
