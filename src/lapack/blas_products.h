// The host's BLAS products: a block times a matrix (?gemm), a block times a
// vector (?gemv) and a symmetric or Hermitian triangle times a matrix
// (?symm, ?hemm).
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

#define TRIPACK_DECLARE_SYMM(name, T)                                                                          \
    void TRIPACK_FORTRAN(name)(const char* side, const char* uplo, const Int* m, const Int* n, const T* alpha, \
                               const T* a, const Int* lda, const T* b, const Int* ldb, const T* beta, T* c,    \
                               const Int* ldc, CharLength, CharLength);
TRIPACK_DECLARE_SYMM(ssymm, float)
TRIPACK_DECLARE_SYMM(dsymm, double)
TRIPACK_DECLARE_SYMM(csymm, std::complex<float>)
TRIPACK_DECLARE_SYMM(zsymm, std::complex<double>)
TRIPACK_DECLARE_SYMM(chemm, std::complex<float>)
TRIPACK_DECLARE_SYMM(zhemm, std::complex<double>)
#undef TRIPACK_DECLARE_SYMM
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

// C = A B, A m-by-m symmetric (or, with `hermitian`, Hermitian) of which
// the triangle `uplo` ('U' or 'L') is read, B m-by-n: beta = 0, C written.
#define TRIPACK_TRIANGLE_TIMES(T, symmetric, hermitianRoutine)                                                         \
    inline void triangleTimes(char uplo, bool hermitian, Int m, Int n, const T* a, Int lda, const T* b, Int ldb, T* c, \
                              Int ldc) {                                                                               \
        const T one(1);                                                                                                \
        const T zero(0);                                                                                               \
        const char side = 'L';                                                                                         \
        if (hermitian) {                                                                                               \
            TRIPACK_FORTRAN(hermitianRoutine)(&side, &uplo, &m, &n, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);     \
        } else {                                                                                                       \
            TRIPACK_FORTRAN(symmetric)(&side, &uplo, &m, &n, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);            \
        }                                                                                                              \
    }
// A real matrix is Hermitian as much as symmetric: ?symm serves both.
TRIPACK_TRIANGLE_TIMES(float, ssymm, ssymm)
TRIPACK_TRIANGLE_TIMES(double, dsymm, dsymm)
TRIPACK_TRIANGLE_TIMES(std::complex<float>, csymm, chemm)
TRIPACK_TRIANGLE_TIMES(std::complex<double>, zsymm, zhemm)
#undef TRIPACK_TRIANGLE_TIMES

}  // namespace tripack::lapack

#endif  // TRIPACK_BLAS_PRODUCTS_H
