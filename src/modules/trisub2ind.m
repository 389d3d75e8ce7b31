function varargout = trisub2ind (varargin)
%TRISUB2IND Position of element (I, J) of a symmetric matrix in its packed vector.
%   K = TRISUB2IND(N, I, J) returns the 1-based position of element (I, J)
%   of a symmetric N-by-N matrix in its packed vector, the upper triangle
%   kept column by column. (I, J) and (J, I) give the same K.
%   K = TRISUB2IND(N, I, J, OPTION, ...) names the layout with the
%   options "upper", "lower", "nodiag" and "hermitian", in any case and any
%   order, each at most once.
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
%   I and J are arrays of the same size, or one of them a scalar, which is
%   expanded; K is of that size and of class double. I and J may be of any
%   real numeric class holding positive integers. The arithmetic is exact
%   for every order whose packed length T is at most flintmax (2^53), that
%   is N up to 134217727 (134217728 with "nodiag").
%
%   Errors (identifiers trisub2ind:<mnemonic>):
%     fewer than 3 inputs ............................. notEnoughInputs
%     more than one output ............................ tooManyOutputs
%     N not a real nonnegative integer scalar ......... invalidOrder
%     the packed length T above flintmax .............. orderTooLarge
%     I or J not real positive integers (logical too) . invalidIndex
%     I and J of different sizes, neither scalar ...... sizeMismatch
%     I or J above N .................................. outOfRange
%     I == J with "nodiag" ............................ onDiagonal
%     an option not one of the above, or not text ..... unknownOption
%     an option given twice ........................... repeatedOption
%     "upper" with "lower" ............................ conflictingOptions
%   The triangle index helpers share this list: TRIIND2SUB raises the same
%   mnemonics, onDiagonal excepted.
%
%   Example:
%       A = magic(4); A = A + A.';
%       v = A(triu(true(4)));
%       v(trisub2ind(4, 3, 2)) == A(3, 2)        % true
%       trisub2ind(4, 2, 1, 'lower', 'nodiag')   % 1
%
%   See also TRIIND2SUB, TRIPACK, TRIUNPACK, SUB2IND.

if nargin < 3
  error ('trisub2ind:notEnoughInputs', ...
         'trisub2ind: expected at least 3 inputs (N, I, J), got %d.', nargin);
end
if nargout > 1
  error ('trisub2ind:tooManyOutputs', ...
         'trisub2ind: expected at most 1 output, got %d.', nargout);
end
[lower_side, nodiag] = parse_layout_options ('trisub2ind', varargin(4:end));
[n, T] = check_order ('trisub2ind', varargin{1}, nodiag);
i = check_indices ('trisub2ind', varargin{2}, 'I');
j = check_indices ('trisub2ind', varargin{3}, 'J');

if ~isequal (size (i), size (j))
  if isscalar (i)
    i = i + zeros (size (j));
  elseif isscalar (j)
    j = j + zeros (size (i));
  else
    error ('trisub2ind:sizeMismatch', ...
           'trisub2ind: expected I and J of the same size, or one of them scalar, got %s and %s.', ...
           size_text (i), size_text (j));
  end
end
if n == 0 && ~isempty (i)
  error ('trisub2ind:outOfRange', ...
         'trisub2ind: expected I and J to be empty, as order N = 0 has no positions, got (%s, %s) at element 1.', ...
         number_text (i(1)), number_text (j(1)));
end
check_range ('trisub2ind', i, 'I', n, sprintf ('the order N = %s', number_text (n)));
check_range ('trisub2ind', j, 'J', n, sprintf ('the order N = %s', number_text (n)));
if nodiag
  e = find (i == j, 1);
  if ~isempty (e)
    error ('trisub2ind:onDiagonal', ...
           'trisub2ind: expected an element off the diagonal with "nodiag", got (%s, %s) at element %d.', ...
           number_text (i(e)), number_text (j(e)), e);
  end
end

% Every term below is an integer of at most T <= 2^53, so exact in double.
if lower_side
  r = max (i, j);
  c = min (i, j);
  % Columns c..n hold tri(n - c + 1) positions (tri(n - c) without the
  % diagonal): count back from the end.
  if nodiag
    k = (T - tri (n - c)) + (r - c);
  else
    k = (T - tri (n - c + 1)) + (r - c + 1);
  end
else
  r = min (i, j);
  c = max (i, j);
  % Columns 1..c-1 hold tri(c - 1) positions (tri(c - 2) without the diagonal).
  if nodiag
    k = tri (c - 2) + r;
  else
    k = tri (c - 1) + r;
  end
end
varargout{1} = k;
end

%!test
%! ## Every element of every order against Octave's own indexing, in each
%! ## layout: find(triu/tril) gives the kept elements in packed order, and
%! ## sub2ind reads the table of positions at each (i, j).
%! layouts = {{}, @(n) triu (true (n));
%!            {"lower"}, @(n) tril (true (n));
%!            {"nodiag"}, @(n) triu (true (n), 1);
%!            {"lower", "nodiag"}, @(n) tril (true (n), -1)};
%! for l = 1:rows (layouts)
%!   [options, kept] = layouts{l, :};
%!   for n = 0:40
%!     mask = kept (n);
%!     [r, c] = find (mask);
%!     r = r(:);
%!     c = c(:);
%!     T = numel (r);
%!     assert (trisub2ind (n, r, c, options{:}), (1:T)');
%!     assert (trisub2ind (n, c, r, options{:}), (1:T)');
%!     P = zeros (n);
%!     P(mask) = 1:T;
%!     P = P + P.' - diag (diag (P));
%!     [I, J] = ndgrid (1:n);
%!     off = any (strcmp (options, "nodiag")) & I == J;
%!     want = P(sub2ind ([n, n], I(! off), J(! off)));
%!     assert (trisub2ind (n, I(! off), J(! off), options{:}), want);
%!   endfor
%! endfor

%!test
%! ## Options in any case and order; "hermitian" and "upper" change nothing.
%! [r, c] = find (tril (true (7), -1));
%! want = (1:21)';
%! for options = {{"lower", "nodiag"}, {"NODIAG", "Lower"}, {"hermitian", "lower", "nodiag"}, ...
%!              {"nodiag", "HERMITIAN", "lower"}}
%!   assert (trisub2ind (7, r, c, options{1}{:}), want);
%! endfor
%! [r, c] = find (triu (true (7)));
%! for options = {{}, {"upper"}, {"Upper"}, {"hermitian"}, {"upper", "hermitian"}}
%!   assert (trisub2ind (7, r, c, options{1}{:}), (1:28)');
%! endfor

%!test
%! ## Shapes and classes: a scalar expands, the result has the other's size
%! ## and is double whatever the classes of n, i and j.
%! assert (trisub2ind (4, 1, [1 2; 3 4]), [1 2; 4 7]);
%! assert (trisub2ind (4, [1 2; 3 4], 4), [7 8; 9 10]);
%! assert (trisub2ind (4, 2, 3), 5);
%! assert (size (trisub2ind (4, zeros (0, 3), 1)), [0, 3]);
%! assert (size (trisub2ind (4, 1, zeros (2, 0))), [2, 0]);
%! assert (size (trisub2ind (0, [], [])), [0, 0]);
%! assert (size (trisub2ind (3, ones (2, 1, 2), ones (2, 1, 2))), [2, 1, 2]);
%! for cls = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
%!            "uint32", "int64", "uint64"}
%!   k = trisub2ind (cast (5, cls{1}), cast ([2 5], cls{1}), cast (3, cls{1}), "lower");
%!   assert (class (k), "double");
%!   assert (k, [7 12]);
%! endfor
%! assert (trisub2ind (sparse (3), sparse (2), 3), 5);
%! assert (issparse (trisub2ind (3, sparse ([1 2]), 3)), false);
%! assert (trisub2ind (3, 1, [2 3], "nodiag", "hermitian", "lower"), [1 2]);

%!test
%! ## Exact well above order 46340, up to the largest orders, against the
%! ## positions worked out in 64-bit integers.
%! tri64 = @(m) bitshift (uint64 (m) .* (uint64 (m) + 1), -1);
%! for n = [46341, 2^20, 2^26, 2^27 - 1]
%!   c = unique ([1, 2, 46340, 46341, n - 1, n]);
%!   c = c(c >= 1 & c <= n);
%!   assert (trisub2ind (n, c, c), double (tri64 (c)));
%!   assert (trisub2ind (n, 1, c), double (tri64 (c - 1) + 1));
%!   T = tri64 (n);
%!   assert (trisub2ind (n, c, c, "lower"), double (T - tri64 (n - c + 1) + 1));
%!   assert (trisub2ind (n, n, c, "lower"), double (T - tri64 (n - c)));
%! endfor
%! n = 2^27 - 1;
%! assert (trisub2ind (n, n, n), 2^53 - 2^26);
%! assert (trisub2ind (n, n - 1, n), 2^53 - 2^26 - 1);
%! assert (trisub2ind (n, n, n, "lower"), 2^53 - 2^26);
%! assert (trisub2ind (2^27, 2^27 - 1, 2^27, "nodiag"), 2^53 - 2^26);
%! assert (trisub2ind (2^27, 2^27, 2^27 - 1, "lower", "nodiag"), 2^53 - 2^26);
%! assert (trisub2ind (2^27, 1, 2, "lower", "nodiag"), 1);

%!error id=trisub2ind:notEnoughInputs trisub2ind ()
%!error id=trisub2ind:notEnoughInputs trisub2ind (3, 1)
%!error id=trisub2ind:tooManyOutputs [a, b] = trisub2ind (3, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (-1, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (2.5, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (Inf, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (NaN, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind ([3 3], 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind ([], 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (3i, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind (true, 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind ("3", 1, 1)
%!error id=trisub2ind:invalidOrder trisub2ind ({3}, 1, 1)
%!error id=trisub2ind:orderTooLarge trisub2ind (2^27, 1, 1)
%!error id=trisub2ind:orderTooLarge trisub2ind (2^27 + 1, 1, 2, "nodiag")
%!error id=trisub2ind:orderTooLarge trisub2ind (1e300, 1, 1)
%!error id=trisub2ind:orderTooLarge trisub2ind (intmax ("uint64"), 1, 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, 0, 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, 1, -2)
%!error id=trisub2ind:invalidIndex trisub2ind (3, [1 1.5], 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, 1, NaN)
%!error id=trisub2ind:invalidIndex trisub2ind (3, Inf, 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, 1, 1 + 1i)
%!error id=trisub2ind:invalidIndex trisub2ind (3, true, 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, 1, "a")
%!error id=trisub2ind:invalidIndex trisub2ind (3, {1}, 1)
%!error id=trisub2ind:invalidIndex trisub2ind (3, int8 (0), 1)
%!error id=trisub2ind:sizeMismatch trisub2ind (3, [1 2], [1 2 3])
%!error id=trisub2ind:sizeMismatch trisub2ind (3, [1 2], [1; 2])
%!error id=trisub2ind:sizeMismatch trisub2ind (3, [], [1 2])
%!error id=trisub2ind:outOfRange trisub2ind (3, 4, 1)
%!error id=trisub2ind:outOfRange trisub2ind (3, 1, [1 2 4])
%!error id=trisub2ind:outOfRange trisub2ind (0, 1, 1)
%!error id=trisub2ind:outOfRange trisub2ind (3, uint64 (2^60), 1)
%!error id=trisub2ind:outOfRange trisub2ind (1, 1, 2, "nodiag")
%!error id=trisub2ind:onDiagonal trisub2ind (3, 2, 2, "nodiag")
%!error id=trisub2ind:onDiagonal trisub2ind (3, [1 2 3], [2 3 3], "lower", "nodiag")
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, "diag")
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, "")
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, "up")
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, 1)
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, {"lower"})
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, ["lower"; "upper"])
%!error id=trisub2ind:unknownOption trisub2ind (3, 1, 1, "nodiag", 0)
%!error id=trisub2ind:repeatedOption trisub2ind (3, 1, 1, "lower", "lower")
%!error id=trisub2ind:repeatedOption trisub2ind (3, 1, 2, "nodiag", "NoDiag")
%!error id=trisub2ind:repeatedOption trisub2ind (3, 1, 1, "hermitian", "hermitian")
%!error id=trisub2ind:conflictingOptions trisub2ind (3, 1, 1, "upper", "lower")
%!error id=trisub2ind:conflictingOptions trisub2ind (3, 1, 2, "Lower", "nodiag", "UPPER")
%!error <^trisub2ind: expected an order whose packed length is at most flintmax \(9007199254740992\), got N = 1e\+300, too large: its packed length exceeds flintmax\.$> trisub2ind (1e300, 1, 1)
%!error <^trisub2ind: expected I and J to be empty, as order N = 0 has no positions, got \(1, 2\) at element 1\.$> trisub2ind (0, [1 3], 2)
%!error <^trisub2ind: expected an option \("upper", "lower", "nodiag" or "hermitian"\), got "diag"\.$> trisub2ind (3, 1, 1, "diag")
%!error <^trisub2ind: expected an option \("upper", "lower", "nodiag" or "hermitian"\), got a 1-by-1 cell array\.$> trisub2ind (3, 1, 1, {"lower"})
%!error <^trisub2ind: expected an option \("upper", "lower", "nodiag" or "hermitian"\), got an 8-by-1 cell array\.$> trisub2ind (3, 1, 1, cell (8, 1))
%!error <^trisub2ind: expected each option at most once, got "lower" twice\.$> trisub2ind (3, 1, 1, "lower", "LOWER")
%!error <^trisub2ind: expected "upper" or "lower", got both\.$> trisub2ind (3, 1, 1, "upper", "lower")
%!error <^trisub2ind: expected an element off the diagonal with "nodiag", got \(2, 2\) at element 1\.$> trisub2ind (3, 2, 2, "nodiag")
%!error <^trisub2ind: expected I to hold real positive integers, got a 1-by-2 complex double array\.$> trisub2ind (3, [1 1i], 1)
