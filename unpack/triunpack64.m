%TRIUNPACK64 Unpack a double-precision packed vector into its symmetric matrix.
%   A = TRIUNPACK64(V) returns the N-by-N double symmetric matrix whose upper
%   triangle, diagonal included, the double packed vector V holds in the
%   order of A(triu(true(N))): column by column, each column from row 1 down
%   to the diagonal. Each element of V lands in the upper triangle and in its mirror
%   below the diagonal. For N = 3:
%
%                                          [ v1 v2 v4 ]
%       V = [v1; v2; v3; v4; v5; v6]  ->   [ v2 v3 v5 ]
%                                          [ v4 v5 v6 ]
%
%   N is taken from the number of rows M of V alone, as floor(sqrt(2*M)), so
%   a packed length N*(N+1)/2 gives back N. Values are copied bit for bit:
%   -0, Inf, NaN payloads and subnormals come through unchanged.
%
%   Limits and errors (identifiers triunpack64:<mnemonic>):
%     V must be given ................................. notEnoughInputs
%     at most one output .............................. tooManyOutputs
%     V must be of class double ....................... invalidClass
%     V must be full, not sparse ...................... sparseInput
%     V may have at most 2^30-1 rows .................. tooManyRows
%     V must hold the N*(N+1)/2 packed elements ....... tooFewElements
%     the output could not be allocated ............... outOfMemory
%   V with no rows gives a 0-by-0 matrix. Only the first N*(N+1)/2 elements
%   are read: a row vector gives the 1-by-1 matrix of its first element,
%   further columns are ignored, and so are the trailing elements of a length
%   that is not a packed length, such as 4 (read as order 2). A complex V
%   unpacks its real part; inputs after the first are ignored.
%
%   Example:
%       A = magic (4); A = A + A.';
%       v = A(triu (true (4)));
%       isequal (triunpack64 (v), A)               % true
%
%   See also TRIUNPACK32, TRIPACK32, TRIU.

% The body runs only when the compiled module is missing from the path.
error('triunpack64:notBuilt', ...
      'triunpack64 is not built: build the module and put its folder on the path.');

%!error id=triunpack64:notEnoughInputs triunpack64 ()
%!error id=triunpack64:tooManyOutputs [a, b] = triunpack64 (1)
%!error id=triunpack64:invalidClass triunpack64 (single ([1; 2; 3]))
%!error id=triunpack64:invalidClass triunpack64 (uint8 ([1; 2; 3]))
%!error id=triunpack64:invalidClass triunpack64 (true (3, 1))
%!error id=triunpack64:invalidClass triunpack64 ("abc")
%!error id=triunpack64:invalidClass triunpack64 ({1; 2; 3})
%!error id=triunpack64:invalidClass triunpack64 (struct ("a", 1))
%!error id=triunpack64:invalidClass triunpack64 (@cos)
%!error id=triunpack64:sparseInput triunpack64 (sparse ([1; 2; 3]))
%!error id=triunpack64:tooFewElements triunpack64 ([1; 2])
%!error id=triunpack64:tooFewElements triunpack64 ((1:14).')
%!error id=triunpack64:tooFewElements triunpack64 (zeros (1, 0))
%!error id=triunpack64:tooManyRows triunpack64 (zeros (2^30, 0))
