% Tests of tripack and triunpack in every layout ("upper" or "lower", with
% or without "nodiag", and "hermitian"), every class and one or more pages,
% against Octave's own indexing: A(triu(true(n))), A(tril(true(n))) and
% their strict forms with offsets 1 and -1. Floats are compared bit for bit.

%!function keep = kept (n, lower_side, nodiag)
%!  ## The elements a layout keeps, in packed order under find.
%!  if (lower_side)
%!    keep = tril (true (n), -nodiag);
%!  else
%!    keep = triu (true (n), nodiag);
%!  endif
%!endfunction

%!function v = packed (A, lower_side, nodiag)
%!  ## What tripack should give: the kept elements of each page, as columns.
%!  n = rows (A);
%!  pages = reshape (A, n * n, size (A, 3));
%!  keep = kept (n, lower_side, nodiag);
%!  v = pages(keep(:), :);
%!endfunction

%!function M = unpacked (v, n, lower_side, nodiag, hermitian, d)
%!  ## What triunpack should give: each column of v into the kept triangle of
%!  ## its page, copies of its elements (conjugates with hermitian, and the
%!  ## diagonal's real parts alone) mirrored across, and d on the diagonal
%!  ## with nodiag.
%!  K = columns (v);
%!  if (islogical (v))
%!    M = false (n, n, K);
%!  else
%!    M = zeros (n, n, K, class (v));
%!  endif
%!  if (iscomplex (v))
%!    M = complex (M);
%!  endif
%!  keep = repmat (kept (n, lower_side, nodiag), [1, 1, K]);
%!  if (lower_side)
%!    mirror = repmat (triu (true (n), 1), [1, 1, K]);
%!  else
%!    mirror = repmat (tril (true (n), -1), [1, 1, K]);
%!  endif
%!  M(keep) = v;
%!  Q = permute (M, [2, 1, 3]);
%!  if (hermitian && iscomplex (v))
%!    Q = conj (Q);
%!  endif
%!  M(mirror) = Q(mirror);
%!  on_diagonal = repmat (logical (eye (n)), [1, 1, K]);
%!  if (hermitian && iscomplex (v))
%!    M(on_diagonal) = real (M(on_diagonal));
%!  endif
%!  if (nodiag)
%!    M(on_diagonal) = d;
%!  endif
%!endfunction

%!function assert_same (got, want)
%!  ## Same class, size and values, floats bit for bit (real(x) and imag(x)
%!  ## apart). Octave narrows a complex array whose imag(x) is all zero to a
%!  ## real one, so complexity is asserted only where some imag(x) is not
%!  ## zero.
%!  if (isfloat (want))
%!    complexity = iscomplex (got) || ! any (imag (want(:)) != 0);
%!    got = {class(got), size(got), complexity, bits_of(real(got)), bits_of(imag(got))};
%!    want = {class(want), size(want), true, bits_of(real(want)), bits_of(imag(want))};
%!  else
%!    got = {class(got), size(got), isequal(got, want)};
%!    want = {class(want), size(want), true};
%!  endif
%!  if (! isequal (got, want))   # assert itself is slow on large arrays
%!    assert (got, want);
%!  endif
%!endfunction

%!function A = sample (cls, n, K)
%!  ## n-by-n-by-K values of a class, with imag(x) nonzero when complex and
%!  ## 64-bit integers beyond what a double holds.
%!  switch (cls)
%!    case "logical"
%!      A = rand (n, n, K) > 0.5;
%!    case {"double", "single"}
%!      A = cast (randn (n, n, K) * 100, cls);
%!    case {"complex double", "complex single"}
%!      A = cast (complex (randn (n, n, K), randn (n, n, K) + 0.5), cls(9:end));
%!    case {"int64", "uint64"}
%!      A = intmax (cls) - cast (floor (rand (n, n, K) * 1000), cls);
%!    otherwise
%!      A = cast (floor (rand (n, n, K) * 100), cls);
%!  endswitch
%!endfunction

%!function S = symmetric (A, hermitian)
%!  ## The symmetric (Hermitian, when asked, with a real diagonal) matrix of
%!  ## each page's upper triangle, by element copies.
%!  S = A;
%!  n = rows (A);
%!  K = size (A, 3);
%!  if (hermitian && iscomplex (A))
%!    S(repmat (logical (eye (n)), [1, 1, K])) = real (S(repmat (logical (eye (n)), [1, 1, K])));
%!    Q = conj (permute (S, [2, 1, 3]));
%!  else
%!    Q = permute (S, [2, 1, 3]);
%!  endif
%!  lower = repmat (tril (true (n), -1), [1, 1, K]);
%!  S(lower) = Q(lower);
%!endfunction

%!shared classes, layouts, orders
%! classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
%!            "uint32", "int64", "uint64", "logical", "complex double", "complex single"};
%! layouts = {{}, false, false; {"lower"}, true, false;
%!            {"nodiag"}, false, true; {"lower", "nodiag"}, true, true};
%! orders = [0, 1, 2, 5, 8, 67, 300];

%!test
%! ## Packing and unpacking in every class, layout, order and page count,
%! ## against indexing; the packed vector unpacks into the symmetric matrix
%! ## of its triangle, with d (0 unless given) on the diagonal with nodiag.
%! rand ("seed", 11);
%! randn ("seed", 11);
%! for c = 1:numel (classes)
%!   for l = 1:rows (layouts)
%!     [options, lower_side, nodiag] = layouts{l, :};
%!     for n = orders
%!       for K = [1, 3]
%!         A = sample (classes{c}, n, K);
%!         v = tripack (A, options{:});
%!         want = packed (A, lower_side, nodiag);
%!         assert_same (v, want);
%!         T = n * (n + 1) / 2 - nodiag * n;
%!         assert (size (v), [T, K]);
%!         if ((nodiag && T == 0) || (T == 1 && K > 1))
%!           ## No rows give order 1 with nodiag (tested below); and one row
%!           ## of K > 1 columns reads as one packed vector, not K pages.
%!           continue;
%!         endif
%!         assert_same (triunpack (v, options{:}), ...
%!                      unpacked (v, n, lower_side, nodiag, false, 0));
%!         if (nodiag)
%!           assert_same (triunpack (v, options{:}, 1), ...
%!                        unpacked (v, n, lower_side, nodiag, false, 1));
%!         endif
%!       endfor
%!     endfor
%!   endfor
%! endfor

%!test
%! ## Round trips: a symmetric matrix, or a Hermitian one with "hermitian",
%! ## comes back bit for bit; with nodiag, its diagonal must be d.
%! rand ("seed", 12);
%! randn ("seed", 12);
%! for c = 1:numel (classes)
%!   cls = classes{c};
%!   for l = 1:rows (layouts)
%!     [options, ~, nodiag] = layouts{l, :};
%!     for n = [2, 5, 67]
%!       for K = [1, 3]
%!         if (nodiag && n == 2 && K > 1)
%!           continue;   # one row of K columns reads as one packed vector
%!         endif
%!         S = symmetric (sample (cls, n, K), false);
%!         H = symmetric (sample (cls, n, K), true);
%!         d = 1;
%!         if (nodiag)
%!           on_diagonal = repmat (logical (eye (n)), [1, 1, K]);
%!           S(on_diagonal) = d;
%!           H(on_diagonal) = d;
%!           doptions = {options{:}, d};
%!         else
%!           doptions = options;
%!         endif
%!         assert_same (triunpack (tripack (S, options{:}), doptions{:}), S);
%!         assert_same (triunpack (tripack (H, options{:}, "hermitian"), doptions{:}, "hermitian"), H);
%!       endfor
%!     endfor
%!   endfor
%! endfor

%!test
%! ## One packed vector may come as a row, as the condensed distance vector
%! ## does; T-by-K columns give K pages.
%! rand ("seed", 13);
%! randn ("seed", 13);
%! for c = 1:numel (classes)
%!   for l = 1:rows (layouts)
%!     options = layouts{l, 1};
%!     for n = [3, 8, 67]
%!       v = tripack (sample (classes{c}, n, 2), options{:});
%!       assert_same (triunpack (v(:, 1).', options{:}), triunpack (v(:, 1), options{:}));
%!       M = triunpack (v, options{:});
%!       assert_same (M(:, :, 2), triunpack (v(:, 2), options{:}));
%!     endfor
%!   endfor
%! endfor
%! assert (triunpack ([1 2 3]), [1 2; 2 3]);
%! assert (triunpack ([1 2 3], "lower", "nodiag"), [0 1 2; 1 0 3; 2 3 0]);
%! assert (triunpack ([1 2 3], "nodiag"), [0 1 2; 1 0 3; 2 3 0]);
%! assert (triunpack ([1 2 3 4 5 6], "lower"), [1 2 3; 2 4 5; 3 5 6]);
%! assert (triunpack ([1 2 3 4 5 6]), [1 2 4; 2 3 5; 4 5 6]);

%!test
%! ## The small cases: no rows, order 1, and d after "nodiag".
%! assert (size (triunpack (zeros (0, 1))), [0, 0]);
%! assert (size (triunpack (zeros (0, 3))), [0, 0, 3]);
%! assert (triunpack (zeros (0, 1), "nodiag"), 0);
%! assert (triunpack (zeros (0, 1), "nodiag", 5), 5);
%! assert (triunpack (zeros (0, 3), "lower", "nodiag", 5), repmat (5, [1, 1, 3]));
%! assert (triunpack (zeros (0, 1, "int8"), "nodiag", 5), int8 (5));
%! assert (triunpack (false (0, 1), "nodiag", true), true);
%! ## A 1-by-0 row is one empty packed vector, as a 0-by-1 column is.
%! assert (size (triunpack (zeros (1, 0))), [0, 0]);
%! assert (size (triunpack (zeros (1, 0), "lower")), [0, 0]);
%! assert (triunpack (zeros (1, 0), "lower", "nodiag"), triunpack (zeros (0, 1), "lower", "nodiag"));
%! assert (triunpack (zeros (1, 0), "lower", "nodiag"), 0);
%! assert (triunpack (zeros (1, 0, "int8"), "nodiag", 5), int8 (5));
%! assert (triunpack (7), 7);
%! assert (triunpack (uint16 (7), "nodiag", 2), uint16 ([2 7; 7 2]));
%! assert (triunpack (single (7), "nodiag", 2, "lower"), single ([2 7; 7 2]));
%! assert (triunpack ([7; 8; 9], "NODIAG", -1), [-1 7 8; 7 -1 9; 8 9 -1]);
%! assert (triunpack ([7; 8; 9], "nodiag", true), [1 7 8; 7 1 9; 8 9 1]);
%! assert (triunpack ([7; 8; 9], "nodiag", int8 (3)), [3 7 8; 7 3 9; 8 9 3]);
%! assert (triunpack ([7; 8; 9], "nodiag", NaN), [NaN 7 8; 7 NaN 9; 8 9 NaN]);
%! assert (tripack ([1 2; 3 4]), [1; 2; 4]);
%! assert (tripack ([1 2; 3 4], "lower"), [1; 3; 4]);
%! assert (tripack ([1 2; 3 4], "nodiag"), 2);
%! assert (tripack ([1 2; 3 4], "lower", "nodiag"), 3);
%! assert (size (tripack (zeros (0, 0, 3))), [0, 3]);
%! assert (size (tripack (5, "nodiag")), [0, 1]);
%! assert (size (tripack (ones (1, 1, 3), "nodiag")), [0, 3]);

%!test
%! ## What the help texts say of empty inputs, of pages of one packed
%! ## element, and of complexity, which Octave itself narrows where every
%! ## imaginary part is zero.
%! assert (size (triunpack ([])), [0, 0, 0]);
%! assert (size (triunpack ([], "nodiag")), [1, 1, 0]);
%! assert (size (triunpack (zeros (0, 2), "nodiag", 3)), [1, 1, 2]);
%! assert (size (tripack ([])), [0, 1]);
%! assert (size (tripack (zeros (3, 3, 0))), [6, 0]);
%! v = tripack (reshape (1:3, 1, 1, 3));
%! assert (v, [1 2 3]);
%! assert (triunpack (v), [1 2; 2 3]);   # one packed vector, not three
%! assert (reshape (v, 1, 1, 3), reshape (1:3, 1, 1, 3));
%! assert (size (tripack (ones (2, 2, 3), "nodiag")), [1, 3]);
%! assert (iscomplex (triunpack (complex ([1; 2; 3], [0; 1; 0]))));
%! assert (isreal (triunpack (complex ([1; 2; 3], 0))));
%! assert (isreal (tripack (complex (eye (2), 0))));
%! assert (isreal (triunpack (2i, "hermitian")));   # its one element is real

%!test
%! ## Options are case-insensitive and come in any order; "upper" is the
%! ## default, and "hermitian" changes nothing on real input, nor in packing.
%! rand ("seed", 14);
%! A = rand (6, 6, 2);
%! C = complex (rand (6), rand (6));
%! v = tripack (A, "lower", "nodiag");
%! for options = {{"Nodiag", "LOWER"}, {"lower", "hermitian", "nodiag"}, {"HERMITIAN", "NoDiag", "lower"}}
%!   assert_same (tripack (A, options{1}{:}), v);
%!   assert_same (triunpack (v, options{1}{:}), triunpack (v, "lower", "nodiag"));
%! endfor
%! assert_same (triunpack (v, "nodiag", 3, "lower"), triunpack (v, "lower", "nodiag", 3));
%! assert_same (triunpack (v, "hermitian", "lower", "nodiag", 3), triunpack (v, "lower", "nodiag", 3));
%! w = tripack (A);
%! for options = {{"upper"}, {"UPPER"}, {"hermitian"}, {"hermitian", "Upper"}}
%!   assert_same (tripack (A, options{1}{:}), w);
%!   assert_same (triunpack (w, options{1}{:}), triunpack (w));
%! endfor
%! assert_same (tripack (C, "hermitian"), tripack (C));
%! assert_same (tripack (C, "lower", "hermitian"), tripack (C, "lower"));

%!test
%! ## With "hermitian", each mirrored element is the conjugate of the kept
%! ## one and the diagonal is real, so each page is Hermitian; without it, a
%! ## plain copy, the diagonal as it comes.
%! for cls = {"double", "single"}
%!   for l = 1:rows (layouts)
%!     [options, lower_side, nodiag] = layouts{l, :};
%!     for n = [9, 67, 300]
%!       T = n * (n + 1) / 2 - nodiag * n;
%!       v = cast (complex ((1:T).', -(T:-1:1).' - 0.5), cls{1});
%!       v = [v, 2 * v];
%!       H = triunpack (v, options{:}, "hermitian");
%!       assert_same (H, unpacked (v, n, lower_side, nodiag, true, 0));
%!       S = triunpack (v, options{:});
%!       assert_same (S, unpacked (v, n, lower_side, nodiag, false, 0));
%!       off = ! eye (n);
%!       for p = 1:2
%!         Hp = H(:, :, p);
%!         Sp = S(:, :, p);
%!         Hc = Hp';
%!         St = Sp.';
%!         assert (Hp(off), Hc(off));
%!         assert (Sp(off), St(off));
%!         assert (ishermitian (Hp));
%!         assert (all (bits_of (imag (diag (Hp))) == 0));
%!       endfor
%!     endfor
%!   endfor
%! endfor
%! assert (triunpack ([1; 2i; 3], "hermitian"), [1, 2i; -2i, 3]);
%! assert (triunpack ([1; 2i; 3], "lower", "hermitian"), [1, -2i; 2i, 3]);
%! assert (triunpack (1 + 2i, "nodiag", "hermitian"), [0, 1 + 2i; 1 - 2i, 0]);
%! ## The diagonal's imaginary parts are +0 whatever came, -0 and NaN too;
%! ## without "hermitian" they come through.
%! for cls = {"double", "single"}
%!   v = cast (complex ([1; 2; 3], [-0; 5; NaN]), cls{1});
%!   H = triunpack (v, "hermitian");
%!   assert (bits_of (real (H)), bits_of (cast ([1; 2; 2; 3], cls{1})));
%!   assert (bits_of (imag (H)), bits_of (cast ([0; -5; 5; 0], cls{1})));
%!   assert (bits_of (imag (triunpack (v))), bits_of (cast ([-0; 5; 5; NaN], cls{1})));
%!   assert (ishermitian (triunpack (v, "lower", "hermitian")));
%! endfor

%!test
%! ## Signed zeros, infinities, NaN payloads (one signalling) and subnormals
%! ## come through packing and unpacking unchanged, in real(x) and imag(x),
%! ## in every layout.
%! s32 = uint32 ([0; 2147483648; 2139095040; 4286578688; 2143289344; 2143364933;
%!                2139095041; 4288724719; 1; 8388607]);
%! s64 = [uint64(0); bitshift(uint64(1), 63); uint64(9218868437227405312);
%!        uint64(18442240474082181120); uint64(9221120237041090560);
%!        uint64(9221120237041164613); uint64(9218868437227405313);
%!        uint64(18443366373989023727); uint64(1); uint64(4503599627370495)];
%! values = {typecast(s32, "single"), typecast(s64, "double")};
%! for t = 1:2
%!   x = values{t};
%!   for l = 1:rows (layouts)
%!     [options, lower_side, nodiag] = layouts{l, :};
%!     n = 5 + nodiag;
%!     A = reshape (x([1:10, 1:10, 1:10, 1:10](1:n*n)), n, n);
%!     v = tripack (A, options{:});
%!     assert_same (v, packed (A, lower_side, nodiag));
%!     assert (any (bits_of (v) == bits_of (x(7))));   # the signalling NaN
%!     assert_same (triunpack (v, options{:}), unpacked (v, n, lower_side, nodiag, false, 0));
%!     Z = complex (A, flipud (A));
%!     w = tripack (Z, options{:});
%!     assert_same (w, packed (Z, lower_side, nodiag));
%!     assert_same (triunpack (w, options{:}), unpacked (w, n, lower_side, nodiag, false, 0));
%!   endfor
%! endfor
%! snan = typecast (uint64 (9218868437227405313), "double");
%! assert (bits_of (triunpack (snan, "nodiag", 0)), bits_of ([0, snan; snan, 0]));
%! assert (bits_of (tripack ([1, snan; 2, 3])), bits_of ([1; snan; 3]));

%!test
%! ## "lower" with "nodiag" is the order of the condensed distance vector:
%! ## squareform agrees, where the statistics package is installed.
%! try
%!   pkg load statistics
%! catch
%! end_try_catch
%! if (exist ("squareform"))
%!   rand ("seed", 15);
%!   for n = [2, 3, 8, 67]
%!     X = rand (n, 3);
%!     D = sqrt (max (sum (X.^2, 2) + sum (X.^2, 2).' - 2 * (X * X.'), 0));
%!     D(logical (eye (n))) = 0;
%!     D = (D + D.') / 2;
%!     v = squareform (D);
%!     assert (tripack (D, "lower", "nodiag"), v(:));
%!     assert (triunpack (v, "lower", "nodiag"), squareform (v));
%!   endfor
%! endif

%!error id=tripack:notEnoughInputs tripack ()
%!error id=tripack:tooManyOutputs [a, b] = tripack (eye (2))
%!error id=tripack:invalidClass tripack ("ab")
%!error id=tripack:invalidClass tripack ({1})
%!error id=tripack:invalidClass tripack (struct ("a", 1))
%!error id=tripack:sparseInput tripack (sparse (eye (2)))
%!error id=tripack:notSquare tripack (ones (2, 3))
%!error id=tripack:notSquare tripack (ones (3, 2, 2))
%!error id=tripack:tooManyDimensions tripack (ones (2, 2, 2, 2))
%!error id=tripack:unknownOption tripack (eye (2), "diag")
%!error id=tripack:unknownOption tripack (eye (2), 1)
%!error id=tripack:unknownOption tripack (eye (2), "nodiag", 0)
%!error id=tripack:repeatedOption tripack (eye (2), "lower", "LOWER")
%!error id=tripack:repeatedOption tripack (eye (2), "hermitian", "hermitian")
%!error id=tripack:conflictingOptions tripack (eye (2), "upper", "lower")
%!error id=triunpack:notEnoughInputs triunpack ()
%!error id=triunpack:tooManyOutputs [a, b] = triunpack ([1; 2; 3])
%!error id=triunpack:invalidClass triunpack ("abc")
%!error id=triunpack:invalidClass triunpack ({1; 2; 3})
%!error id=triunpack:invalidClass triunpack (struct ("a", 1))
%!error id=triunpack:sparseInput triunpack (sparse ([1; 2; 3]))
%!error id=triunpack:tooManyDimensions triunpack (ones (3, 1, 2))
%!error id=triunpack:notPackedLength triunpack (ones (4, 1))
%!error id=triunpack:notPackedLength triunpack (ones (2, 3))
%!error id=triunpack:notPackedLength triunpack (ones (2, 1), "nodiag")
%!error id=triunpack:notPackedLength triunpack (ones (5, 2), "lower", "nodiag")
%!error id=triunpack:unknownOption triunpack ([1; 2; 3], "diag")
%!error id=triunpack:unknownOption triunpack ([1; 2; 3], 1)
%!error id=triunpack:unknownOption triunpack ([1; 2; 3], "lower", 1)
%!error id=triunpack:repeatedOption triunpack ([1; 2; 3], "nodiag", "Nodiag")
%!error id=triunpack:repeatedOption triunpack ([1; 2; 3], "upper", "upper")
%!error id=triunpack:conflictingOptions triunpack ([1; 2; 3], "lower", "upper")
%!error id=triunpack:invalidDiagonal triunpack ([1; 2; 3], "nodiag", [1 2])
%!error id=triunpack:invalidDiagonal triunpack ([1; 2; 3], "nodiag", 1i)
%!error id=triunpack:invalidDiagonal triunpack ([1; 2; 3], "nodiag", zeros (0, 1))
%!error <^tripack: expected an option after "nodiag" \(tripack takes no diagonal value\), got a 1-by-1 double array\.$> tripack (1, "nodiag", 5)
%!error <^tripack: expected an option after "lower", which takes no value, got a 1-by-2 double array\.$> tripack (1, "lower", [5 6])
%!error <^triunpack: expected the diagonal value right after "nodiag", got a 1-by-1 double array after "hermitian"\.$> triunpack ([1; 2; 3], "nodiag", "hermitian", 9)
%!error <^triunpack: expected an option \("upper", "lower", "nodiag" or "hermitian"\), got a 1-by-1 double array\.$> triunpack ([1; 2; 3], 9)
%!error <^triunpack: expected an output whose extents other than 0 multiply to at most 9223372036854775807, the host's largest index, got 4294967295-by-4294967295-by-0 double elements\.$> triunpack (zeros (2^63 - 2^31, 0))
