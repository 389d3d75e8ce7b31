function varargout = tripack (varargin)
%TRIPACK Pack one triangle of symmetric matrices, of any class, into packed vectors.
%   V = TRIPACK(A) returns the upper triangle of the N-by-N matrix A, diagonal
%   included, as an N*(N+1)/2-by-1 column: the packed form of a symmetric
%   matrix, in half the memory. Elements are taken column by column, each
%   column from row 1 down to the diagonal, the order of A(triu(true(N))).
%   A may be of any numeric class or logical, real or complex; V has its
%   class and complexity, but for what Octave itself does: it makes real a
%   complex V whose imaginary parts are all zero. Elements are copied bit
%   for bit.
%
%   V = TRIPACK(A, "lower") takes the lower triangle instead, column by
%   column from the diagonal down: the order of A(tril(true(N))).
%   V = TRIPACK(A, ..., "nodiag") leaves the diagonal out: N*(N-1)/2
%   elements. With "lower", that is the order of a condensed distance
%   vector, A(tril(true(N), -1)).
%   "upper" names the default, and "hermitian" is accepted and changes
%   nothing: a Hermitian matrix packs as its triangle, the imaginary parts
%   of its diagonal as they come (TRIUNPACK with "hermitian" writes them as
%   0). Options may come in any order and any case.
%
%   An N-by-N-by-K array A packs page by page: V is T-by-K, column k the
%   packed vector of A(:,:,k). Empty A: [] (one page of order 0) gives a
%   0-by-1 V, and an N-by-N-by-0 A a T-by-0 V.
%
%   TRIUNPACK(V, ...) with the same options gives the matrices back, each
%   page's triangle mirrored: with "nodiag", its diagonal the value given
%   to TRIUNPACK; with "hermitian", the imaginary parts of its diagonal 0.
%   The one exception is K > 1 pages that pack into one element each
%   (order 1, or order 2 with "nodiag"): V is then a 1-by-K row, which
%   TRIUNPACK reads as one packed vector, not K of them; reshape(V, 1, 1, K)
%   gives pages of order 1 back. Large arrays are packed on several
%   threads; the environment variable TRIPACK_NUM_THREADS sets how many
%   (1: one).
%
%   Errors (identifiers tripack:<mnemonic>):
%     A must be given ............................ tripack:notEnoughInputs
%     at most one output ......................... tripack:tooManyOutputs
%     A must be numeric or logical ............... tripack:invalidClass
%     A must be full, not sparse ................. tripack:sparseInput
%     each page of A must be square .............. tripack:notSquare
%     A may have at most 3 dimensions ............ tripack:tooManyDimensions
%     an option that is not one of the above ..... tripack:unknownOption
%     an option given twice ...................... tripack:repeatedOption
%     "upper" with "lower" ....................... tripack:conflictingOptions
%     no page, of an order beyond any memory ..... tripack:tooLarge
%     the output could not be allocated .......... tripack:outOfMemory
%     the module is not built or not on the path . tripack:notBuilt
%
%   Example:
%       A = magic(4); A = A + A.';
%       v = tripack(A, "lower", "nodiag");     % 6-by-1
%       isequal(v, A(tril(true(4), -1)))        % true
%
%   See also TRIUNPACK, TRISUB2IND, TRIIND2SUB, TRIPACK32, TRIU, TRIL.

% Runs only when the compiled module is missing from the path.
error('tripack:notBuilt', ...
      'tripack is not built: build the module and put its folder on the path.');
end

%!error id=tripack:notEnoughInputs tripack ()
%!error id=tripack:tooManyOutputs [a, b] = tripack (1)
%!error id=tripack:invalidClass tripack ("a")
%!error id=tripack:invalidClass tripack ({1})
%!error id=tripack:invalidClass tripack (struct ("a", 1))
%!error id=tripack:invalidClass tripack (@sin)
%!error id=tripack:sparseInput tripack (sparse (1))
%!error id=tripack:sparseInput tripack (sparse (true))
%!error id=tripack:notSquare tripack (ones (3, 2))
%!error id=tripack:notSquare tripack (ones (2, 3, 2, "int8"))
%!error id=tripack:notSquare tripack (zeros (1, 0))
%!error id=tripack:tooManyDimensions tripack (ones (2, 2, 2, 2))
%!error id=tripack:unknownOption tripack (1, "diag")
%!error id=tripack:unknownOption tripack (1, "")
%!error id=tripack:unknownOption tripack (1, 0)
%!error id=tripack:unknownOption tripack (1, "nodiag", 0)
%!error id=tripack:unknownOption tripack (1, ["lower"; "upper"])
%!error id=tripack:repeatedOption tripack (1, "lower", "LOWER")
%!error id=tripack:conflictingOptions tripack (1, "lower", "upper")
