function varargout = tripack64 (varargin)
%TRIPACK64 Pack a double-precision symmetric matrix into the packed vector of its upper triangle.
%   V = TRIPACK64(A) returns the upper triangle of the N-by-N double matrix A,
%   diagonal included, as an N*(N+1)/2-by-1 double column vector: the packed
%   form of a symmetric matrix, in half the memory. The elements are taken
%   column by column, each column from row 1 down to the diagonal. For N = 3:
%
%       [ a11 a12 a13 ]
%       [  .  a22 a23 ]   ->   V = [a11; a12; a22; a13; a23; a33]
%       [  .   .  a33 ]
%
%   This is the order of A(triu(true(N))) and LAPACK's upper packed storage.
%   Elements below the diagonal are not read, so for a matrix that is not
%   symmetric V holds its upper triangle. Values are copied bit for bit:
%   -0, Inf, NaN payloads and subnormals come through unchanged.
%   TRIUNPACK64(V) gives the symmetric matrix back.
%
%   Limits and errors (identifiers tripack64:<mnemonic>):
%     A must be given ................................. notEnoughInputs
%     at most one output .............................. tooManyOutputs
%     A must be of class double ....................... invalidClass
%     A must be full, not sparse ...................... sparseInput
%     A may have at most 46340 rows ................... orderTooLarge
%     A needs at least as many columns as rows ........ tooFewColumns
%     the output could not be allocated ............... outOfMemory
%     the module is not built or not on the path ...... notBuilt
%   Built as a MEX file and run in Octave, a failed allocation raises
%   Octave's own error instead ("failed to allocate ...", no identifier).
%
%   N is the number of rows of A. An A with more columns than rows packs its
%   leading N-by-N block, and so does a 3-D A, whose further pages count as
%   columns. A complex A packs its real part. Inputs after the first are
%   ignored.
%
%   Example:
%       A = magic(4); A = A + A.';
%       v = tripack64(A);            % 10-by-1 double
%       isequal(v, A(triu(true(4))))  % true
%
%   See also TRIUNPACK64, TRIPACK32, TRIU.

% Runs only when the compiled module is missing from the path.
error('tripack64:notBuilt', ...
      'tripack64 is not built: build the module and put its folder on the path.');
end

%!error id=tripack64:notEnoughInputs tripack64 ()
%!error id=tripack64:tooManyOutputs [a, b] = tripack64 (1)
%!error id=tripack64:invalidClass tripack64 (single (1))
%!error id=tripack64:invalidClass tripack64 (int8 (1))
%!error id=tripack64:invalidClass tripack64 (uint16 (1))
%!error id=tripack64:invalidClass tripack64 (int32 (1))
%!error id=tripack64:invalidClass tripack64 (uint64 (1))
%!error id=tripack64:invalidClass tripack64 (true)
%!error id=tripack64:invalidClass tripack64 ("a")
%!error id=tripack64:invalidClass tripack64 ({1})
%!error id=tripack64:invalidClass tripack64 (struct ("a", 1))
%!error id=tripack64:invalidClass tripack64 (@sin)
%!error id=tripack64:sparseInput tripack64 (sparse (1))
%!error id=tripack64:sparseInput tripack64 (sparse (true))
%!error id=tripack64:tooFewColumns tripack64 (ones (3, 2, "double"))
%!error id=tripack64:tooFewColumns tripack64 (zeros (2, 0, "double"))
%!error id=tripack64:orderTooLarge tripack64 (zeros (46341, 1, "double"))
