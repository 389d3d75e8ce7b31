function varargout = triind2sub (varargin)
%TRIIND2SUB Row and column of a position in the packed vector of a symmetric matrix.
%   With [I, J] = TRIIND2SUB(N, K), I and J are the row and column of the
%   element kept at 1-based position K of the packed vector of a symmetric
%   N-by-N matrix, the upper triangle kept column by column: I <= J. It is
%   the inverse of TRISUB2IND.
%   [I, J] = TRIIND2SUB(N, K, OPTION, ...) names the layout with the
%   options "upper", "lower", "nodiag" and "hermitian", in any case and any
%   order, each at most once. The element given is the one the layout keeps:
%   I <= J for "upper", I >= J for "lower", strictly with "nodiag".
%
%   The packed layouts, for N = 3 (the number is the position K):
%
%       upper (default)   lower          upper, nodiag   lower, nodiag
%       [ 1 2 4 ]         [ 1 . . ]      [ . 1 2 ]       [ . . . ]
%       [ . 3 5 ]         [ 2 4 . ]      [ . . 3 ]       [ 1 . . ]
%       [ . . 6 ]         [ 3 5 6 ]      [ . . . ]       [ 2 3 . ]
%
%     "upper"    column J holds rows 1..J, T = N*(N+1)/2 positions: the order
%                of A(triu(true(N))).
%     "lower"    column J holds rows J..N, T = N*(N+1)/2 positions: the order
%                of A(tril(true(N))).
%     "nodiag"   with either, the strict triangle only, T = N*(N-1)/2: with
%                "lower", the order of A(tril(true(N), -1)), the condensed
%                distance vector; with "upper", of A(triu(true(N), 1)).
%     "hermitian" accepted for the packing functions' sake; positions do not
%                change.
%
%   K is an array of any real numeric class holding integers in 1..T; I and
%   J are double arrays of its size. With one output, TRIIND2SUB returns I.
%   The column is estimated from a square root and then corrected with exact
%   integer checks, so the result is exact for every order whose packed
%   length T is at most flintmax (2^53), that is N up to 134217727
%   (134217728 with "nodiag").
%
%   Errors (identifiers triind2sub:<mnemonic>):
%     fewer than 2 inputs ............................. notEnoughInputs
%     more than two outputs ........................... tooManyOutputs
%     N not a real nonnegative integer scalar ......... invalidOrder
%     the packed length T above flintmax .............. orderTooLarge
%     K not real positive integers (logical too) ...... invalidIndex
%     K above T ....................................... outOfRange
%     an option not one of the above, or not text ..... unknownOption
%     an option given twice ........................... repeatedOption
%     "upper" with "lower" ............................ conflictingOptions
%   TRISUB2IND raises the same mnemonics, and two more for what only pairs
%   (I, J) can get wrong: sizes that differ, and diagonal positions.
%
%   Example:
%       [i, j] = triind2sub(4, 5)                     % i = 2, j = 3
%       [i, j] = triind2sub(4, 1, 'lower', 'nodiag')  % i = 2, j = 1
%
%   See also TRISUB2IND, TRIPACK, TRIUNPACK, IND2SUB.

if nargin < 2
  error ('triind2sub:notEnoughInputs', ...
         'triind2sub: expected at least 2 inputs (N, K), got %d.', nargin);
end
if nargout > 2
  error ('triind2sub:tooManyOutputs', ...
         'triind2sub: expected at most 2 outputs, got %d.', nargout);
end
[lower_side, nodiag] = parse_layout_options ('triind2sub', varargin(3:end));
[n, T] = check_order ('triind2sub', varargin{1}, nodiag);
k = check_indices ('triind2sub', varargin{2}, 'K');
if T == 0 && ~isempty (k)
  refuse_positions_of_none (n, k(1));
end
check_range ('triind2sub', k, 'K', T, sprintf ('the packed length T of order N = %s', number_text (n)));

if lower_side
  % Count back from the end: the last p columns hold tri(p) positions
  % (tri(p) of the last p + 1 columns without the diagonal).
  q = T - k + 1;
  p = first_column (q);
  if nodiag
    j = n - p;
    i = j + (tri (p) - q) + 1;
  else
    j = n - p + 1;
    i = j + (tri (p) - q);
  end
else
  % The first p columns hold tri(p) positions (the first p + 1 without the
  % diagonal).
  p = first_column (k);
  i = k - tri (p - 1);
  if nodiag
    j = p + 1;
  else
    j = p;
  end
end
varargout{1} = i;
varargout{2} = j;
end

function refuse_positions_of_none (n, first)
% Orders 0, and 1 without the diagonal, have no packed positions at all.
if n == 0
  none = 'order N = 0 has no packed positions';
else
  none = 'order N = 1 has no packed positions without the diagonal';
end
error ('triind2sub:outOfRange', ...
       'triind2sub: expected K to be empty, as %s, got %s at element 1.', none, number_text (first));
end

function p = first_column (q)
% The least p >= 1 with tri(p) >= q, for integers q >= 1 up to 2^53. The
% square root gives it to within one or two; exact integer checks settle it.
p = max (ceil ((sqrt (8 * q + 1) - 1) / 2), 1);
low = tri (p) < q;
while any (low(:))
  p(low) = p(low) + 1;
  low = tri (p) < q;
end
high = p > 1 & tri (p - 1) >= q;
while any (high(:))
  p(high) = p(high) - 1;
  high = p > 1 & tri (p - 1) >= q;
end
end

%!test
%! ## Every position of every order up to 60, in each layout, against the
%! ## kept elements that find gives in packed order, and back through
%! ## trisub2ind and sub2ind.
%! layouts = {{}, @(n) triu (true (n));
%!            {"lower"}, @(n) tril (true (n));
%!            {"nodiag"}, @(n) triu (true (n), 1);
%!            {"lower", "nodiag"}, @(n) tril (true (n), -1)};
%! for l = 1:rows (layouts)
%!   [options, kept] = layouts{l, :};
%!   for n = 0:60
%!     mask = kept (n);
%!     [r, c] = find (mask);
%!     k = (1:numel (r)).';
%!     [i, j] = triind2sub (n, k, options{:});
%!     assert ([i, j], [r(:), c(:)]);
%!     assert (trisub2ind (n, i, j, options{:}), k);
%!     P = zeros (n);
%!     P(mask) = k;
%!     assert (P(sub2ind ([n, n], i, j)), k);
%!   endfor
%! endfor

%!test
%! ## The first and last position of every column at orders 46341 and 2^20,
%! ## and of columns at both ends and inside at the largest orders, against
%! ## the positions worked out in 64-bit integers.
%! tri64 = @(m) bitshift (uint64 (m) .* (uint64 (m) + 1), -1);
%! rand ("seed", 5);
%! for n = [46341, 2^20, 2^26, 2^27 - 1, 2^27]
%!   if (n <= 2^20)
%!     c = 1:n;
%!   else
%!     c = unique ([1:1000, n - 1000:n, floor(rand (1, 20000) * n) + 1]);
%!   endif
%!   diag_layouts = n < 2^27;   # order 2^27 only fits without the diagonal
%!   Tu = tri64 (n);
%!   Tn = tri64 (n - 1);
%!   cases = {};
%!   if (diag_layouts)
%!     cases(end+1, :) = {{}, tri64(c - 1) + 1, 1, c};
%!     cases(end+1, :) = {{}, tri64(c), c, c};
%!     cases(end+1, :) = {{"lower"}, Tu - tri64(n - c + 1) + 1, c, c};
%!     cases(end+1, :) = {{"lower"}, Tu - tri64(n - c), n, c};
%!   endif
%!   d = c(c >= 2);
%!   cases(end+1, :) = {{"nodiag"}, tri64(d - 2) + 1, 1, d};
%!   cases(end+1, :) = {{"nodiag"}, tri64(d - 1), d - 1, d};
%!   e = c(c <= n - 1);
%!   cases(end+1, :) = {{"lower", "nodiag"}, Tn - tri64(n - e) + 1, e + 1, e};
%!   cases(end+1, :) = {{"lower", "nodiag"}, Tn - tri64(n - e - 1), n, e};
%!   for t = 1:rows (cases)
%!     [options, k, i_want, j_want] = cases{t, :};
%!     k = double (k);
%!     [i, j] = triind2sub (n, k, options{:});
%!     ## isequal: assert's report on a million elements costs more than the calls.
%!     assert (isequal (i, i_want + zeros (size (k))));
%!     assert (isequal (j, j_want + zeros (size (k))));
%!     assert (isequal (trisub2ind (n, i, j, options{:}), k));
%!   endfor
%! endfor
%! [i, j] = triind2sub (2^27 - 1, 2^53 - 2^26 - [0 1 2^27-2 2^27-1]);
%! assert ([i; j], [2^27-1, 2^27-2, 1, 2^27-2; 2^27-1, 2^27-1, 2^27-1, 2^27-2]);
%! [i, j] = triind2sub (2^27, 2^53 - 2^26, "lower", "nodiag");
%! assert ([i, j], [2^27, 2^27 - 1]);

%!test
%! ## Shapes and classes: I and J have K's size and are double; one output
%! ## gives I; options in any case and order, "hermitian" changing nothing.
%! [i, j] = triind2sub (4, [1 2; 3 10]);
%! assert (i, [1 1; 2 4]);
%! assert (j, [1 2; 2 4]);
%! assert (triind2sub (4, [5 6]), [2 3]);
%! [i, j] = triind2sub (3, zeros (0, 2));
%! assert (size (i), [0, 2]);
%! assert (size (j), [0, 2]);
%! [i, j] = triind2sub (0, []);
%! assert ([size(i), size(j)], [0 0 0 0]);
%! [i, j] = triind2sub (1, zeros (1, 0), "nodiag");
%! assert ([size(i), size(j)], [1 0 1 0]);
%! for cls = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
%!            "uint32", "int64", "uint64"}
%!   [i, j] = triind2sub (cast (5, cls{1}), cast ([7; 10], cls{1}), "lower");
%!   assert ({class(i), class(j)}, {"double", "double"});
%!   assert ([i, j], [3 2; 3 3]);
%! endfor
%! for options = {{"Lower", "NODIAG"}, {"nodiag", "hermitian", "lower"}, {"LOWER", "NoDiag", "Hermitian"}}
%!   [i, j] = triind2sub (4, 1:6, options{1}{:});
%!   assert ([i; j], [2 3 4 3 4 4; 1 1 1 2 2 3]);
%! endfor
%! for options = {{}, {"upper"}, {"hermitian"}, {"UPPER", "hermitian"}}
%!   [i, j] = triind2sub (3, 1:6, options{1}{:});
%!   assert ([i; j], [1 1 2 1 2 3; 1 2 2 3 3 3]);
%! endfor
%! [i, j] = triind2sub (sparse (3), sparse ([2 3]));
%! assert ({issparse(i), i, j}, {false, [1 2], [2 2]});

%!error id=triind2sub:notEnoughInputs triind2sub ()
%!error id=triind2sub:notEnoughInputs triind2sub (3)
%!error id=triind2sub:tooManyOutputs [a, b, c] = triind2sub (3, 1)
%!error id=triind2sub:invalidOrder triind2sub (-1, 1)
%!error id=triind2sub:invalidOrder triind2sub (2.5, 1)
%!error id=triind2sub:invalidOrder triind2sub (Inf, 1)
%!error id=triind2sub:invalidOrder triind2sub (NaN, 1)
%!error id=triind2sub:invalidOrder triind2sub ([3 3], 1)
%!error id=triind2sub:invalidOrder triind2sub ([], 1)
%!error id=triind2sub:invalidOrder triind2sub (3i, 1)
%!error id=triind2sub:invalidOrder triind2sub (true, 1)
%!error id=triind2sub:invalidOrder triind2sub ("3", 1)
%!error id=triind2sub:orderTooLarge triind2sub (2^27, 1)
%!error id=triind2sub:orderTooLarge triind2sub (2^27 + 1, 1, "nodiag")
%!error id=triind2sub:orderTooLarge triind2sub (1e300, 1)
%!error id=triind2sub:invalidIndex triind2sub (3, 0)
%!error id=triind2sub:invalidIndex triind2sub (3, [1 -2])
%!error id=triind2sub:invalidIndex triind2sub (3, 1.5)
%!error id=triind2sub:invalidIndex triind2sub (3, NaN)
%!error id=triind2sub:invalidIndex triind2sub (3, Inf)
%!error id=triind2sub:invalidIndex triind2sub (3, 1i)
%!error id=triind2sub:invalidIndex triind2sub (3, true)
%!error id=triind2sub:invalidIndex triind2sub (3, "a")
%!error id=triind2sub:invalidIndex triind2sub (3, {1})
%!error id=triind2sub:outOfRange triind2sub (3, 7)
%!error id=triind2sub:outOfRange triind2sub (3, [1 2 7])
%!error id=triind2sub:outOfRange triind2sub (3, 4, "nodiag")
%!error id=triind2sub:outOfRange triind2sub (3, 4, "lower", "nodiag")
%!error id=triind2sub:outOfRange triind2sub (0, 1)
%!error id=triind2sub:outOfRange triind2sub (1, 1, "nodiag")
%!error id=triind2sub:outOfRange triind2sub (3, uint64 (2^60))
%!error id=triind2sub:unknownOption triind2sub (3, 1, "diag")
%!error id=triind2sub:unknownOption triind2sub (3, 1, "")
%!error id=triind2sub:unknownOption triind2sub (3, 1, 1)
%!error id=triind2sub:unknownOption triind2sub (3, 1, {"lower"})
%!error id=triind2sub:unknownOption triind2sub (3, 1, "nodiag", 0)
%!error id=triind2sub:repeatedOption triind2sub (3, 1, "upper", "Upper")
%!error id=triind2sub:repeatedOption triind2sub (3, 1, "nodiag", "lower", "NODIAG")
%!error id=triind2sub:repeatedOption triind2sub (3, 1, "hermitian", "hermitian")
%!error id=triind2sub:conflictingOptions triind2sub (3, 1, "lower", "upper")
%!error id=triind2sub:conflictingOptions triind2sub (3, 1, "UPPER", "nodiag", "Lower")
%!error <^triind2sub: expected K to be empty, as order N = 1 has no packed positions without the diagonal, got 1 at element 1\.$> triind2sub (1, 1, "nodiag")
%!error <^triind2sub: expected K to be empty, as order N = 0 has no packed positions, got 2 at element 1\.$> triind2sub (0, [2 1])
%!error <^triind2sub: expected K to lie in 1\.\.3 \(the packed length T of order N = 3\), got 4 at element 1\.$> triind2sub (3, 4, "nodiag")
%!error <^triind2sub: expected the order N to be a real nonnegative integer scalar, got "3"\.$> triind2sub ("3", 1)
%!error <^triind2sub: expected an order whose packed length is at most flintmax \(9007199254740992\), got N = 134217728, too large: its packed length exceeds flintmax\.$> triind2sub (2^27, 1)
