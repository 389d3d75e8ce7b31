function varargout = trilogdet (varargin)
%TRILOGDET Log-determinant of packed positive definite matrices, through their Cholesky factor.
%   D = TRILOGDET(V) returns log(det(A)) for the symmetric (or Hermitian)
%   positive definite matrix A whose upper triangle the packed vector V
%   holds, in the order of A(triu(true(N))): 2*sum(log(diag(R))) for its
%   Cholesky factor R, summed in double. D is real, of V's class, also for
%   complex V, and finite where det(A) overflows or underflows: what a
%   Gaussian likelihood needs. V must be single or double, real or
%   complex; a complex A is Hermitian, the imaginary parts of its diagonal
%   ignored.
%
%   D = TRILOGDET(R, "chol") takes R, the packed factor TRICHOL returns,
%   and reads only its diagonal (a factor is taken as it is: a negative
%   diagonal element gives NaN). "lower" reads V (or R) as the lower
%   triangle, A(tril(true(N))). "upper" names the default, "hermitian" is
%   accepted and changes nothing. Options may come in any order and any
%   case.
%
%   A T-by-K matrix V holds K packed matrices, one per column (a 1-by-T row
%   is one); D is 1-by-K. Order 0 gives zeros(1, K).
%
%   Indefinite matrices are not handled: they are refused.
%
%   Errors (identifiers trilogdet:<mnemonic>):
%     V must be given ............................ trilogdet:notEnoughInputs
%     at most one output ......................... trilogdet:tooManyOutputs
%     V must be single or double ................. trilogdet:invalidClass
%     V must be full, not sparse ................. trilogdet:sparseInput
%     V may have at most 2 dimensions ............ trilogdet:tooManyDimensions
%     T must be exactly a packed length .......... trilogdet:notPackedLength
%     "nodiag": a factor needs the diagonal ...... trilogdet:diagonalRequired
%     an option that is not one of the above ..... trilogdet:unknownOption
%     an option given twice ...................... trilogdet:repeatedOption
%     "upper" with "lower" ....................... trilogdet:conflictingOptions
%     an order above 65535 (LAPACK's integers) ... trilogdet:tooLarge
%     A holds NaN or Inf ......................... trilogdet:notFinite
%     A is not positive definite ................. trilogdet:notPositiveDefinite
%     the output could not be allocated .......... trilogdet:outOfMemory
%     the module is not built or not on the path . trilogdet:notBuilt
%
%   Example:
%       A = 1e-3 * eye(400);                   % det(A) underflows to 0
%       d = trilogdet(A(triu(true(400))));     % 400*log(1e-3), finite
%
%   See also TRICHOL, TRISOLVE, TRIINV, DET.

% Runs only when the compiled module is missing from the path.
error('trilogdet:notBuilt', ...
      'trilogdet is not built: build the module and put its folder on the path.');
end

%!error id=trilogdet:notEnoughInputs trilogdet ()
%!error id=trilogdet:tooManyOutputs [a, b] = trilogdet (1)
%!error id=trilogdet:invalidClass trilogdet (uint8 (1))
%!error id=trilogdet:invalidClass trilogdet (@sin)
%!error id=trilogdet:sparseInput trilogdet (sparse (1))
%!error id=trilogdet:tooManyDimensions trilogdet (ones (3, 1, 2))
%!error id=trilogdet:notPackedLength trilogdet ([1; 2])
%!error id=trilogdet:diagonalRequired trilogdet (1, "NODIAG")
%!error id=trilogdet:unknownOption trilogdet (1, "full")
%!error id=trilogdet:repeatedOption trilogdet (1, "hermitian", "hermitian")
%!error id=trilogdet:conflictingOptions trilogdet (1, "lower", "upper")
%!error id=trilogdet:tooLarge trilogdet (zeros (2147516416, 0))
%!error id=trilogdet:notFinite trilogdet ([1; Inf; 1])
%!error id=trilogdet:notPositiveDefinite trilogdet ([1; 2; 1])
