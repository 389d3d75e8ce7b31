% Tests of the triunpack32 and triunpack64 modules in Octave, against a
% symmetric matrix built with Octave's own indexing. The identifier of every
% refusal is tested beside each help text; these tests cover results.

%!function M = symmetric_from_packed (v, n, cls)
%!  ## Pure element copies, so bit patterns survive: upper triangle from v,
%!  ## lower triangle from the transpose.
%!  M = zeros (n, cls);
%!  M(triu (true (n))) = v;
%!  T = M.';
%!  lower = tril (true (n), -1);
%!  M(lower) = T(lower);
%!endfunction

%!shared modules
%! modules = width_named ("triunpack");

%!test
%! rand ("seed", 2);
%! for k = 1:rows (modules)
%!   [unpack, cls] = modules{k, :};
%!   for n = [0:40, 63:65, 127, 128, 255, 256, 600]
%!     v = cast (rand (n*(n+1)/2, 1) * 200 - 100, cls);
%!     M = unpack (v);
%!     assert (class (M), cls);
%!     assert (size (M), [n, n]);
%!     assert (bits_of (M), bits_of (symmetric_from_packed (v, n, cls)));
%!     assert (isequal (M, M.'));
%!   endfor
%! endfor

%!test
%! for k = 1:rows (modules)
%!   [unpack, cls] = modules{k, :};
%!   assert (unpack (cast ([1; 2; 3], cls)), cast ([1 2; 2 3], cls));
%!   assert (unpack (cast ((1:6).', cls)), cast ([1 2 4; 2 3 5; 4 5 6], cls));
%!   assert (size (unpack (zeros (0, 0, cls))), [0, 0]);
%!   assert (size (unpack (zeros (0, 3, cls))), [0, 0]);
%!   assert (class (unpack (zeros (0, 0, cls))), cls);
%!   assert (unpack (cast (7.5, cls)), cast (7.5, cls));
%! endfor

%!test
%! ## Only the first n(n+1)/2 elements are read, whatever follows them.
%! for k = 1:rows (modules)
%!   [unpack, cls] = modules{k, :};
%!   assert (unpack (cast ([4 5 6], cls)), cast (4, cls));
%!   v = cast ((1:6).', cls);
%!   assert (unpack ([v, v + 10, v + 20]), unpack (v));
%!   for len = [4 7 11 12 16 17]
%!     n = floor (sqrt (2 * len));
%!     w = cast ((1:len).', cls);
%!     assert (unpack (w), unpack (w(1:n*(n+1)/2)));
%!   endfor
%! endfor

%!test
%! ## A complex packed vector unpacks its real part into a real matrix.
%! for k = 1:rows (modules)
%!   [unpack, cls] = modules{k, :};
%!   v = cast ((1:6).', cls) + 1i;
%!   M = unpack (v);
%!   assert (isreal (M));
%!   assert (M, unpack (real (v)));
%! endfor

%!test
%! ## Without an output the result lands in ans; later inputs are ignored.
%! triunpack64 ([1; 2; 3]);
%! assert (ans, [1 2; 2 3]);
%! assert (triunpack32 (single ([1; 2; 3]), "ignored", {}), single ([1 2; 2 3]));

%!test
%! ## Signed zeros, infinities, NaN payloads (one signalling) and subnormals
%! ## reach both places of every element.
%! s32 = uint32 ([0; 2147483648; 2139095040; 4286578688; 2143289344; 2143364933;
%!                2139095041; 4288724719; 1; 8388607]);
%! v = typecast (s32, "single");
%! assert (bits_of (triunpack32 (v)), bits_of (symmetric_from_packed (v, 4, "single")));
%! assert (bits_of (triunpack32 (v))([1 2 5 6 16]), s32([1 2 2 3 10]));
%! s64 = [uint64(0); bitshift(uint64(1), 63); uint64(9218868437227405312);
%!        uint64(18442240474082181120); uint64(9221120237041090560);
%!        uint64(9221120237041164613); uint64(9218868437227405313);
%!        uint64(18443366373989023727); uint64(1); uint64(4503599627370495)];
%! w = typecast (s64, "double");
%! assert (bits_of (triunpack64 (w)), bits_of (symmetric_from_packed (w, 4, "double")));
%! assert (bits_of (triunpack64 (w))([1 2 5 6 16]), s64([1 2 2 3 10]));

%!test
%! ## The round trip gives back a symmetric matrix bit for bit, and the
%! ## symmetric matrix of the upper triangle of any other.
%! rand ("seed", 3);
%! for n = 0:300
%!   A = rand (n) - 0.5;
%!   S = triu (A) + triu (A, 1).';
%!   assert (bits_of (triunpack32 (tripack32 (single (S)))), bits_of (single (S)));
%!   assert (bits_of (triunpack64 (tripack64 (S))), bits_of (S));
%! endfor
%! A = rand (50);
%! assert (triunpack32 (tripack32 (single (A))), single (triu (A) + triu (A, 1).'));
%! assert (triunpack64 (tripack64 (A)), triu (A) + triu (A, 1).');

%!error <^triunpack64: expected a double array, got a complex single array\.$> triunpack64 (single ([1; 2; 3] + 1i))
%!error <^triunpack32: expected a single array, got an int8 array\.$> triunpack32 (int8 ([1; 2; 3]))
%!error <^triunpack64: expected at least 3 elements \(the packed length of order 2, which 2 rows give\), got 2-by-1\.$> triunpack64 ([1; 2])
%!error <^triunpack32: expected at least 1 element \(the packed length of order 1, which 1 row gives\), got 1-by-0\.$> triunpack32 (zeros (1, 0, "single"))
%!error <^triunpack32: expected at most 1073741823 rows, got 1073741824\.$> triunpack32 (zeros (2^30, 0, "single"))
