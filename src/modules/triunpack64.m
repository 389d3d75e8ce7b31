function varargout = triunpack64 (varargin)
%TRIUNPACK64 Unpack a double-precision packed vector into its symmetric matrix.
%   A = TRIUNPACK64(V) returns the N-by-N double symmetric matrix whose upper
%   triangle, diagonal included, the double packed vector V holds, as
%   TRIPACK64 writes it: column by column, each column from row 1 down to
%   the diagonal. Each element of V lands in the upper triangle and in its
%   mirror below the diagonal. For N = 3:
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
%     the module is not built or not on the path ...... notBuilt
%   Built as a MEX file and run in Octave, a failed allocation raises
%   Octave's own error instead ("failed to allocate ...", no identifier).
%
%   V with no rows gives a 0-by-0 matrix. Only the first N*(N+1)/2 elements
%   of V are read, in column order through the whole array, whatever its
%   number of columns: a row vector gives the 1-by-1 matrix of its first
%   element; a length that is no packed length, such as 4, is read as the
%   order below it and its trailing elements are ignored; and a V of several
%   columns is read on into its next columns, so [1 2; 3 4] gives [1 3; 3 2].
%   A 3-D V counts its pages as further columns. A complex V unpacks its real
%   part. Inputs after the first are ignored.
%
%   Example:
%       A = magic(4); A = A + A.';
%       isequal(triunpack64(tripack64(A)), A)   % true
%
%   See also TRIPACK64, TRIUNPACK32, TRIU.

% Runs only when the compiled module is missing from the path.
error('triunpack64:notBuilt', ...
      'triunpack64 is not built: build the module and put its folder on the path.');
end

%!error id=triunpack64:notEnoughInputs triunpack64 ()
%!error id=triunpack64:tooManyOutputs [a, b] = triunpack64 (1)
%!error id=triunpack64:invalidClass triunpack64 (single (1))
%!error id=triunpack64:invalidClass triunpack64 (int16 ([1; 2; 3]))
%!error id=triunpack64:invalidClass triunpack64 (uint8 ([1; 2; 3]))
%!error id=triunpack64:invalidClass triunpack64 (true (3, 1))
%!error id=triunpack64:invalidClass triunpack64 ("abc")
%!error id=triunpack64:invalidClass triunpack64 ({1; 2; 3})
%!error id=triunpack64:invalidClass triunpack64 (struct ("a", 1))
%!error id=triunpack64:invalidClass triunpack64 (@cos)
%!error id=triunpack64:sparseInput triunpack64 (sparse ([1; 2; 3]))
%!error id=triunpack64:sparseInput triunpack64 (sparse ([true; false; true]))
%!error id=triunpack64:tooFewElements triunpack64 (([1; 2]))
%!error id=triunpack64:tooFewElements triunpack64 (((1:14).'))
%!error id=triunpack64:tooFewElements triunpack64 (zeros (1, 0, "double"))
%!error id=triunpack64:tooFewElements triunpack64 (zeros (3, 0, "double"))
%!error id=triunpack64:tooManyRows triunpack64 (zeros (2^30, 0, "double"))
