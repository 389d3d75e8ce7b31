function varargout = triinv (varargin)
%TRIINV Inverse of packed positive definite matrices, packed, through their Cholesky factor.
%   W = TRIINV(V) returns the inverse of the symmetric (or Hermitian)
%   positive definite matrix A whose upper triangle the packed vector V
%   holds, in the order of A(triu(true(N))), packed the same way: what
%   CHOL2INV(CHOL(A)) gives, in packed form. V must be single or double,
%   real or complex; W has its class. A complex A is Hermitian: the
%   imaginary parts of its diagonal are ignored, and W's are +0.
%
%   W = TRIINV(R, "chol") takes R, the packed factor TRICHOL returns.
%   "lower" reads V (or R) as the lower triangle, A(tril(true(N))), and
%   packs W so. "upper" names the default, "hermitian" is accepted and
%   changes nothing. Options may come in any order and any case.
%
%   A T-by-K matrix V holds K packed matrices, one per column, and gives K
%   packed inverses; a 1-by-T row is one packed matrix and gives a row.
%
%   TRIINV works in LAPACK's Rectangular Full Packed storage, with one
%   packed page of working memory. Indefinite matrices are not handled:
%   they are refused.
%
%   Errors (identifiers triinv:<mnemonic>):
%     V must be given ............................ triinv:notEnoughInputs
%     at most one output ......................... triinv:tooManyOutputs
%     V must be single or double ................. triinv:invalidClass
%     V must be full, not sparse ................. triinv:sparseInput
%     V may have at most 2 dimensions ............ triinv:tooManyDimensions
%     T must be exactly a packed length .......... triinv:notPackedLength
%     "nodiag": a factor needs the diagonal ...... triinv:diagonalRequired
%     an option that is not one of the above ..... triinv:unknownOption
%     an option given twice ...................... triinv:repeatedOption
%     "upper" with "lower" ....................... triinv:conflictingOptions
%     an order above 65535 (LAPACK's integers) ... triinv:tooLarge
%     A holds NaN or Inf ......................... triinv:notFinite
%     A is not positive definite, or a factor
%     given with "chol" has a zero diagonal ...... triinv:notPositiveDefinite
%     the output could not be allocated .......... triinv:outOfMemory
%     the module is not built or not on the path . triinv:notBuilt
%
%   Example:
%       A = [4 2; 2 3];
%       w = triinv(A(triu(true(2))));          % W = inv(A); W(triu(true(2)))
%
%   See also TRICHOL, TRISOLVE, TRILOGDET, CHOL2INV, INV.

% Runs only when the compiled module is missing from the path.
error('triinv:notBuilt', ...
      'triinv is not built: build the module and put its folder on the path.');
end

%!error id=triinv:notEnoughInputs triinv ()
%!error id=triinv:tooManyOutputs [a, b] = triinv (1)
%!error id=triinv:invalidClass triinv (int32 (1))
%!error id=triinv:sparseInput triinv (sparse (1))
%!error id=triinv:tooManyDimensions triinv (ones (3, 1, 2))
%!error id=triinv:notPackedLength triinv ([1; 2])
%!error id=triinv:diagonalRequired triinv (1, "nodiag")
%!error id=triinv:unknownOption triinv (1, "inverse")
%!error id=triinv:repeatedOption triinv (1, "lower", "lower")
%!error id=triinv:conflictingOptions triinv (1, "upper", "lower")
%!error id=triinv:tooLarge triinv (zeros (2147516416, 0))
%!error id=triinv:notFinite triinv ([1; NaN; 1])
%!error id=triinv:notPositiveDefinite triinv ([1; 2; 1])
%!error id=triinv:notPositiveDefinite triinv ([1; 0; 0], "chol")
