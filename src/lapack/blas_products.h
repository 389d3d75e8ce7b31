// The host's BLAS products of a symmetric or Hermitian matrix, and the
// general product: the packed matrix times a vector (?spmv, ?hpmv, and
// LAPACK's c/zspmv for complex symmetric matrices), a triangle of a full
// block times a matrix (?symm, ?hemm) and a block times a matrix (?gemm).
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

void TRIPACK_FORTRAN(sspmv)(const char* uplo, const Int* n, const float* alpha, const float* ap, const float* x,
                            const Int* incx, const float* beta, float* y, const Int* incy, CharLength);
void TRIPACK_FORTRAN(dspmv)(const char* uplo, const Int* n, const double* alpha, const double* ap, const double* x,
                            const Int* incx, const double* beta, double* y, const Int* incy, CharLength);
void TRIPACK_FORTRAN(cspmv)(const char* uplo, const Int* n, const std::complex<float>* alpha,
                            const std::complex<float>* ap, const std::complex<float>* x, const Int* incx,
                            const std::complex<float>* beta, std::complex<float>* y, const Int* incy, CharLength);
void TRIPACK_FORTRAN(zspmv)(const char* uplo, const Int* n, const std::complex<double>* alpha,
                            const std::complex<double>* ap, const std::complex<double>* x, const Int* incx,
                            const std::complex<double>* beta, std::complex<double>* y, const Int* incy, CharLength);
void TRIPACK_FORTRAN(chpmv)(const char* uplo, const Int* n, const std::complex<float>* alpha,
                            const std::complex<float>* ap, const std::complex<float>* x, const Int* incx,
                            const std::complex<float>* beta, std::complex<float>* y, const Int* incy, CharLength);
void TRIPACK_FORTRAN(zhpmv)(const char* uplo, const Int* n, const std::complex<double>* alpha,
                            const std::complex<double>* ap, const std::complex<double>* x, const Int* incx,
                            const std::complex<double>* beta, std::complex<double>* y, const Int* incy, CharLength);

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

#define TRIPACK_DECLARE_GEMM(name, T)                                                                                 \
    void TRIPACK_FORTRAN(name)(const char* transa, const char* transb, const Int* m, const Int* n, const Int* k,      \
                               const T* alpha, const T* a, const Int* lda, const T* b, const Int* ldb, const T* beta, \
                               T* c, const Int* ldc, CharLength, CharLength);
TRIPACK_DECLARE_GEMM(sgemm, float)
TRIPACK_DECLARE_GEMM(dgemm, double)
TRIPACK_DECLARE_GEMM(cgemm, std::complex<float>)
TRIPACK_DECLARE_GEMM(zgemm, std::complex<double>)
#undef TRIPACK_DECLARE_GEMM
}

// y = A x for the packed matrix `ap` of order n in triangle `uplo` ('U' or
// 'L'); complex A is Hermitian with `hermitian`, else complex symmetric.
// With beta = 0 the BLAS writes y without reading it.
#define TRIPACK_PACKED_TIMES_VECTOR(T, symmetric, hermitianRoutine)                                  \
    inline void packedTimesVector(char uplo, bool hermitian, Int n, const T* ap, const T* x, T* y) { \
        const T one(1), zero(0);                                                                     \
        const Int step = 1;                                                                          \
        if (hermitian) {                                                                             \
            TRIPACK_FORTRAN(hermitianRoutine)(&uplo, &n, &one, ap, x, &step, &zero, y, &step, 1);    \
        } else {                                                                                     \
            TRIPACK_FORTRAN(symmetric)(&uplo, &n, &one, ap, x, &step, &zero, y, &step, 1);           \
        }                                                                                            \
    }
TRIPACK_PACKED_TIMES_VECTOR(float, sspmv, sspmv)
TRIPACK_PACKED_TIMES_VECTOR(double, dspmv, dspmv)
TRIPACK_PACKED_TIMES_VECTOR(std::complex<float>, cspmv, chpmv)
TRIPACK_PACKED_TIMES_VECTOR(std::complex<double>, zspmv, zhpmv)
#undef TRIPACK_PACKED_TIMES_VECTOR

// C = A B for the m-by-m symmetric (or Hermitian) A of which triangle
// `uplo` of `a` is read, and the m-by-n B.
#define TRIPACK_TRIANGLE_TIMES(T, symmetric, hermitianRoutine)                                                         \
    inline void triangleTimes(char uplo, bool hermitian, Int m, Int n, const T* a, Int lda, const T* b, Int ldb, T* c, \
                              Int ldc) {                                                                               \
        const T one(1), zero(0);                                                                                       \
        const char side = 'L';                                                                                         \
        if (hermitian) {                                                                                               \
            TRIPACK_FORTRAN(hermitianRoutine)(&side, &uplo, &m, &n, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);     \
        } else {                                                                                                       \
            TRIPACK_FORTRAN(symmetric)(&side, &uplo, &m, &n, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);            \
        }                                                                                                              \
    }
TRIPACK_TRIANGLE_TIMES(float, ssymm, ssymm)
TRIPACK_TRIANGLE_TIMES(double, dsymm, dsymm)
TRIPACK_TRIANGLE_TIMES(std::complex<float>, csymm, chemm)
TRIPACK_TRIANGLE_TIMES(std::complex<double>, zsymm, zhemm)
#undef TRIPACK_TRIANGLE_TIMES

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

}  // namespace tripack::lapack

#endif  // TRIPACK_BLAS_PRODUCTS_H
