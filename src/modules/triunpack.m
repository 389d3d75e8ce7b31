function varargout = triunpack (varargin)
%TRIUNPACK Unpack packed vectors, of any class, into full symmetric or Hermitian matrices.
%   A = TRIUNPACK(V) returns the N-by-N symmetric matrix whose upper
%   triangle, diagonal included, the packed vector V holds column by column,
%   in the order of A(triu(true(N))): V has T = N*(N+1)/2 elements, and N
%   follows from T. Each element below the diagonal is its mirror above it.
%   V may be of any numeric class or logical, real or complex; A has its
%   class and complexity, but for what Octave itself does: it makes real a
%   complex A whose imaginary parts are all zero. Elements are copied bit
%   for bit.
%
%   A = TRIUNPACK(V, "lower") reads V as the lower triangle, column by
%   column from the diagonal down, the order of A(tril(true(N))).
%   A = TRIUNPACK(V, ..., "nodiag") reads V as the triangle without its
%   diagonal, T = N*(N-1)/2, and fills the diagonal with 0;
%   A = TRIUNPACK(V, ..., "nodiag", D) fills it with the real scalar D,
%   converted to V's class. With "lower", V is a condensed distance vector:
%   TRIUNPACK(D, "lower", "nodiag") is the square distance matrix.
%   A = TRIUNPACK(V, ..., "hermitian") mirrors each element as its complex
%   conjugate and writes the imaginary parts of the diagonal as +0, as
%   LAPACK's Hermitian routines take them, so each page of A is Hermitian;
%   on real V it changes nothing. "upper" names the default. Options may
%   come in any order and any case.
%
%   A T-by-K matrix V holds K packed vectors, one per column, and gives the
%   N-by-N-by-K array of their matrices; a 1-by-T row is one packed vector,
%   and so is a 1-by-0 row. So K packed vectors of 1 element (pages of
%   order 1, or of order 2 with "nodiag"), which TRIPACK returns as a 1-by-K
%   row, read as one vector; for pages of order 1, reshape(V, 1, 1, K) is
%   the pages themselves.
%
%   Empty V: a 0-by-K V holds K packed vectors of order 0 and gives
%   0-by-0-by-K, so [] (0-by-0) gives 0-by-0-by-0, zero pages; 0-by-1 and
%   1-by-0 give 0-by-0. With "nodiag", no elements are order 1: the pages
%   are 1-by-1, holding D, and [] gives 1-by-1-by-0.
%
%   TRIPACK(A, ...) with the same options gives V back, a row as a column,
%   and with "hermitian" the imaginary parts of its diagonal elements as 0.
%   Large outputs are filled on several threads; the environment variable
%   TRIPACK_NUM_THREADS sets how many (1: one).
%
%   Errors (identifiers triunpack:<mnemonic>):
%     V must be given ............................ triunpack:notEnoughInputs
%     at most one output ......................... triunpack:tooManyOutputs
%     V must be numeric or logical ............... triunpack:invalidClass
%     V must be full, not sparse ................. triunpack:sparseInput
%     V may have at most 2 dimensions ............ triunpack:tooManyDimensions
%     T must be exactly a packed length .......... triunpack:notPackedLength
%     D must be a real numeric or logical scalar . triunpack:invalidDiagonal
%     an option that is not one of the above ..... triunpack:unknownOption
%     an option given twice ...................... triunpack:repeatedOption
%     "upper" with "lower" ....................... triunpack:conflictingOptions
%     an output past the host's index or memory .. triunpack:tooLarge
%     the output could not be allocated .......... triunpack:outOfMemory
%     the module is not built or not on the path . triunpack:notBuilt
%
%   Example:
%       D = [0 3 4; 3 0 5; 4 5 0];
%       d = D(tril(true(3), -1));                % [3; 4; 5], a distance vector
%       isequal(triunpack(d, "lower", "nodiag"), D)   % true
%       isequal(triunpack(d.', "lower", "nodiag"), D) % true: a row is one vector
%
%   See also TRIPACK, TRISUB2IND, TRIIND2SUB, TRIUNPACK64.

% Runs only when the compiled module is missing from the path.
error('triunpack:notBuilt', ...
      'triunpack is not built: build the module and put its folder on the path.');
end

%!error id=triunpack:notEnoughInputs triunpack ()
%!error id=triunpack:tooManyOutputs [a, b] = triunpack (1)
%!error id=triunpack:invalidClass triunpack ("abc")
%!error id=triunpack:invalidClass triunpack ({1})
%!error id=triunpack:invalidClass triunpack (@sin)
%!error id=triunpack:sparseInput triunpack (sparse ([1; 2; 3]))
%!error id=triunpack:tooManyDimensions triunpack (ones (3, 1, 2))
%!error id=triunpack:notPackedLength triunpack ([1; 2])
%!error id=triunpack:notPackedLength triunpack (ones (5, 2))
%!error id=triunpack:notPackedLength triunpack ([1 2 3 4])
%!error id=triunpack:notPackedLength triunpack ([1; 2], "nodiag")
%!error id=triunpack:tooLarge triunpack (zeros (2^63 - 2^31, 0))
%!error id=triunpack:tooLarge triunpack (zeros (2^63 - 2^31, 0, "int8"), "lower")
%!error id=triunpack:invalidDiagonal triunpack (1, "nodiag", [1 2])
%!error id=triunpack:invalidDiagonal triunpack (1, "nodiag", 1i)
%!error id=triunpack:invalidDiagonal triunpack (1, "nodiag", {1})
%!error id=triunpack:invalidDiagonal triunpack (1, "nodiag", sparse (1))
%!error id=triunpack:invalidDiagonal triunpack (true, "nodiag", NaN)
%!error id=triunpack:unknownOption triunpack (1, "full")
%!error id=triunpack:unknownOption triunpack (1, 0)
%!error id=triunpack:unknownOption triunpack (1, "nodiag", 0, 0)
%!error id=triunpack:repeatedOption triunpack (1, "nodiag", "NoDiag")
%!error id=triunpack:conflictingOptions triunpack (1, "upper", "lower")
