function varargout = tripack32 (varargin)
%TRIPACK32 Pack a single-precision symmetric matrix into the packed vector of its upper triangle.
%   V = TRIPACK32(A) returns the upper triangle of the N-by-N single matrix A,
%   diagonal included, as an N*(N+1)/2-by-1 single column vector: the packed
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
%   TRIUNPACK32(V) gives the symmetric matrix back.
%
%   Limits and errors (identifiers tripack32:<mnemonic>):
%     A must be given ................................. notEnoughInputs
%     at most one output .............................. tooManyOutputs
%     A must be of class single ....................... invalidClass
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
%       A = single(magic(4)); A = A + A.';
%       v = tripack32(A);            % 10-by-1 single
%       isequal(v, A(triu(true(4))))  % true
%
%   See also TRIUNPACK32, TRIPACK64, TRIU.

% Runs only when the compiled module is missing from the path.
error('tripack32:notBuilt', ...
      'tripack32 is not built: build the module and put its folder on the path.');
end

%!error id=tripack32:notEnoughInputs tripack32 ()
%!error id=tripack32:tooManyOutputs [a, b] = tripack32 (single (1))
%!error id=tripack32:invalidClass tripack32 (1)
%!error id=tripack32:invalidClass tripack32 (int8 (1))
%!error id=tripack32:invalidClass tripack32 (uint16 (1))
%!error id=tripack32:invalidClass tripack32 (int32 (1))
%!error id=tripack32:invalidClass tripack32 (uint64 (1))
%!error id=tripack32:invalidClass tripack32 (true)
%!error id=tripack32:invalidClass tripack32 ("a")
%!error id=tripack32:invalidClass tripack32 ({single(1)})
%!error id=tripack32:invalidClass tripack32 (struct ("a", single (1)))
%!error id=tripack32:invalidClass tripack32 (@sin)
%!error id=tripack32:sparseInput tripack32 (sparse (1))
%!error id=tripack32:sparseInput tripack32 (sparse (true))
%!error id=tripack32:tooFewColumns tripack32 (ones (3, 2, "single"))
%!error id=tripack32:tooFewColumns tripack32 (zeros (2, 0, "single"))
%!error id=tripack32:orderTooLarge tripack32 (zeros (46341, 1, "single"))
