function varargout = trisolve (varargin)
%TRISOLVE Solve A*X = B for packed positive definite A, through its Cholesky factor.
%   X = TRISOLVE(V, B) solves A*X = B, where A is the symmetric (or
%   Hermitian) positive definite matrix whose upper triangle the packed
%   vector V holds, in the order of A(triu(true(N))), and B is N-by-M: X is
%   A\B, computed through A's Cholesky factor as R\(R'\B). X is single if V
%   or B is, complex if either is. V and B must be single or double, real
%   or complex; a complex A is Hermitian, the imaginary parts of its
%   diagonal ignored.
%
%   X = TRISOLVE(R, B, "chol") takes R, the packed factor TRICHOL returns,
%   so that one factorisation serves many solves. "lower" reads V (or R) as
%   the lower triangle, A(tril(true(N))) (with "chol": the factor TRICHOL
%   returns with "lower"). "upper" names the default, "hermitian" is
%   accepted and changes nothing. Options may come in any order and any
%   case. A factor given with "chol" is taken as it is: a zero on its
%   diagonal gives Inf or NaN, as R\(R'\B) does.
%
%   A T-by-K matrix V holds K packed matrices, one per column (a 1-by-T row
%   is one), and B may be N-by-M-by-KB: with as many pages as V, each page
%   solves with its own; with one, it serves every page of the other. X is
%   N-by-M, or N-by-M-by-max(K, KB).
%
%   TRISOLVE works on the packed form in LAPACK's Rectangular Full Packed
%   storage, with one packed page and one page of B of working memory.
%   Indefinite matrices are not handled: they are refused.
%
%   Errors (identifiers trisolve:<mnemonic>):
%     V and B must be given ...................... trisolve:notEnoughInputs
%     at most one output ......................... trisolve:tooManyOutputs
%     V and B must be single or double ........... trisolve:invalidClass
%     V and B must be full, not sparse ........... trisolve:sparseInput
%     V at most 2 dimensions, B at most 3 ........ trisolve:tooManyDimensions
%     T must be exactly a packed length .......... trisolve:notPackedLength
%     B's rows or pages do not match V's ......... trisolve:sizeMismatch
%     "nodiag": a factor needs the diagonal ...... trisolve:diagonalRequired
%     an option that is not one of the above ..... trisolve:unknownOption
%     an option given twice ...................... trisolve:repeatedOption
%     "upper" with "lower" ....................... trisolve:conflictingOptions
%     an order above 65535, or B's pages above
%     2^31-1 elements (LAPACK's integers) ........ trisolve:tooLarge
%     A holds NaN or Inf ......................... trisolve:notFinite
%     A is not positive definite ................. trisolve:notPositiveDefinite
%     the output could not be allocated .......... trisolve:outOfMemory
%     the module is not built or not on the path . trisolve:notBuilt
%
%   Example:
%       A = [4 2; 2 3]; b = [1; 2];
%       x = trisolve(A(triu(true(2))), b);     % A\b
%       R = trichol(A(triu(true(2))));
%       y = trisolve(R, b, "chol");            % the same, from the factor
%
%   See also TRICHOL, TRILOGDET, TRIINV, MLDIVIDE.

% Runs only when the compiled module is missing from the path.
error('trisolve:notBuilt', ...
      'trisolve is not built: build the module and put its folder on the path.');
end

%!error id=trisolve:notEnoughInputs trisolve ()
%!error id=trisolve:notEnoughInputs trisolve (1)
%!error id=trisolve:tooManyOutputs [a, b] = trisolve (1, 1)
%!error id=trisolve:invalidClass trisolve (int8 (1), 1)
%!error id=trisolve:invalidClass trisolve (1, int8 (1))
%!error id=trisolve:invalidClass trisolve (1, true)
%!error id=trisolve:invalidClass trisolve ("a", 1)
%!error id=trisolve:sparseInput trisolve (sparse (1), 1)
%!error id=trisolve:sparseInput trisolve (1, sparse (1))
%!error <^trisolve: expected B to be a full array, got a sparse complex double array\.$> trisolve (1, sparse (1i))
%!error id=trisolve:tooManyDimensions trisolve (ones (3, 1, 2), ones (2, 1))
%!error id=trisolve:tooManyDimensions trisolve (1, ones (1, 1, 1, 2))
%!error id=trisolve:notPackedLength trisolve ([1; 2], 1)
%!error id=trisolve:sizeMismatch trisolve ([1; 0; 1], ones (3, 1))
%!error id=trisolve:sizeMismatch trisolve ([1 1; 0 0; 1 1], ones (2, 1, 3))
%!error id=trisolve:diagonalRequired trisolve (1, 1, "nodiag")
%!error id=trisolve:unknownOption trisolve (1, 1, "diag")
%!error id=trisolve:unknownOption trisolve (1, 1, 2)
%!error id=trisolve:repeatedOption trisolve (1, 1, "chol", "CHOL")
%!error id=trisolve:conflictingOptions trisolve (1, 1, "upper", "lower")
%!error id=trisolve:tooLarge trisolve (zeros (2147516416, 0), zeros (65536, 1, 0))
%!error id=trisolve:tooLarge trisolve ([1; 0; 1], zeros (2, 1073741824, 0))
%!error id=trisolve:notFinite trisolve ([1; NaN; 1], [1; 1])
%!error id=trisolve:notPositiveDefinite trisolve ([1; 2; 1], [1; 1])
