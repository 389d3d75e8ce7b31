function varargout = trichol (varargin)
%TRICHOL Cholesky factor of packed positive definite matrices, packed.
%   R = TRICHOL(V) returns the Cholesky factor of the symmetric (or
%   Hermitian) positive definite matrix A whose upper triangle the packed
%   vector V holds, in the order of A(triu(true(N))): the upper triangular
%   R with R'*R = A, packed the same way, as CHOL(A) gives it. V must be
%   single or double, real or complex; R has its class. A complex A is
%   Hermitian: the imaginary parts of its diagonal are ignored, and R's are
%   +0.
%
%   R = TRICHOL(V, "lower") reads V as the lower triangle, A(tril(true(N))),
%   and returns the lower triangular L with L*L' = A, packed the same way,
%   as CHOL(A, "lower") gives it. "upper" names the default, "hermitian" is
%   accepted and changes nothing. Options may come in any order and any
%   case.
%
%   A T-by-K matrix V holds K packed matrices, one per column, and gives K
%   packed factors; a 1-by-T row is one packed matrix and gives a row.
%   Order 0 gives 0-by-K.
%
%   [R, P] = TRICHOL(V, ...) reports instead of refusing: P is 1-by-K, 0
%   for a page that factors, else the order of the first leading block that
%   is not positive definite or holds NaN or Inf. Such a page of R holds the
%   factor of the leading P-1 block in that block's positions, 0 elsewhere;
%   with one page, R is that block's packed factor alone, as CHOL gives.
%
%   The factorisation is LAPACK's, in Rectangular Full Packed storage: it
%   runs about as fast as CHOL on the full matrix and needs one packed
%   page of working memory, not a full matrix. Indefinite matrices are not
%   handled: they are refused (or reported through P). See TRISOLVE,
%   TRILOGDET and TRIINV for what to compute with R, each given "chol".
%
%   Errors (identifiers trichol:<mnemonic>):
%     V must be given ............................ trichol:notEnoughInputs
%     at most two outputs ........................ trichol:tooManyOutputs
%     V must be single or double ................. trichol:invalidClass
%     V must be full, not sparse ................. trichol:sparseInput
%     V may have at most 2 dimensions ............ trichol:tooManyDimensions
%     T must be exactly a packed length .......... trichol:notPackedLength
%     "nodiag": a factor needs the diagonal ...... trichol:diagonalRequired
%     an option that is not one of the above ..... trichol:unknownOption
%     an option given twice ...................... trichol:repeatedOption
%     "upper" with "lower" ....................... trichol:conflictingOptions
%     an order above 65535 (LAPACK's integers) ... trichol:tooLarge
%     A holds NaN or Inf (without P) ............. trichol:notFinite
%     A is not positive definite (without P) ..... trichol:notPositiveDefinite
%     the output could not be allocated .......... trichol:outOfMemory
%     the module is not built or not on the path . trichol:notBuilt
%
%   Example:
%       A = [4 2; 2 3];
%       R = trichol(A(triu(true(2))));         % [2; 1; sqrt(2)]
%       F = chol(A);                           % the same factor, full
%       norm(R - F(triu(true(2))))             % 0 up to rounding
%
%   See also TRISOLVE, TRILOGDET, TRIINV, TRIPACK, CHOL.

% Runs only when the compiled module is missing from the path.
error('trichol:notBuilt', ...
      'trichol is not built: build the module and put its folder on the path.');
end

%!error id=trichol:notEnoughInputs trichol ()
%!error id=trichol:tooManyOutputs [a, b, c] = trichol (1)
%!error id=trichol:invalidClass trichol (int8 (1))
%!error id=trichol:invalidClass trichol (true)
%!error id=trichol:invalidClass trichol ("a")
%!error id=trichol:invalidClass trichol ({1})
%!error id=trichol:sparseInput trichol (sparse (1))
%!error id=trichol:tooManyDimensions trichol (ones (3, 1, 2))
%!error id=trichol:notPackedLength trichol ([1; 2])
%!error id=trichol:diagonalRequired trichol (1, "nodiag")
%!error id=trichol:unknownOption trichol (1, "chol")
%!error id=trichol:unknownOption trichol (1, 2)
%!error id=trichol:repeatedOption trichol (1, "lower", "Lower")
%!error id=trichol:conflictingOptions trichol (1, "lower", "upper")
%!error id=trichol:tooLarge trichol (zeros (2147516416, 0))
%!error id=trichol:notFinite trichol ([1; NaN; 1])
%!error id=trichol:notFinite trichol ([1; 0; Inf])
%!error id=trichol:notPositiveDefinite trichol ([1; 2; 1])
%!error id=trichol:notPositiveDefinite trichol ([1 1; 0 0; 1 -1])
