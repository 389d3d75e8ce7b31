% Tests of the tripack32 and tripack64 modules in Octave, against Octave's
% own indexing. The identifier of every refusal is tested beside each help
% text; these tests cover results.

%!shared modules
%! modules = width_named ("tripack");

%!test
%! ## The packed order is that of A(triu(true(n))), bit for bit.
%! rand ("seed", 1);
%! for k = 1:rows (modules)
%!   [pack, cls] = modules{k, :};
%!   for n = [0:40, 63:65, 127, 128, 255, 256, 1000]
%!     A = cast (rand (n) * 200 - 100, cls);
%!     v = pack (A);
%!     assert (class (v), cls);
%!     assert (size (v), [n*(n+1)/2, 1]);
%!     assert (bits_of (v), bits_of (A(triu (true (n)))));
%!   endfor
%! endfor

%!test
%! for k = 1:rows (modules)
%!   [pack, cls] = modules{k, :};
%!   ## Element (row, column) of e holds 10*row + column, counted from 0.
%!   e = cast ([0 1 2; 10 11 12; 20 21 22], cls);
%!   assert (pack (e), cast ([0; 1; 11; 2; 12; 22], cls));
%!   assert (size (pack (zeros (0, 0, cls))), [0, 1]);
%!   assert (size (pack (zeros (0, 5, cls))), [0, 1]);
%!   assert (class (pack (zeros (0, 0, cls))), cls);
%!   assert (pack (cast (7.5, cls)), cast (7.5, cls));
%!   assert (size (pack (cast (rand (10), cls))), [55, 1]);
%! endfor

%!test
%! for k = 1:rows (modules)
%!   [pack, cls] = modules{k, :};
%!   ## Nothing below the diagonal is read.
%!   A = cast (magic (5), cls);
%!   B = A;
%!   B(logical (tril (ones (5), -1))) = -1;
%!   assert (pack (B), pack (A));
%!   ## More columns than rows: the leading square block is packed.
%!   W = cast (reshape (1:15, 3, 5), cls);
%!   assert (pack (W), pack (W(:, 1:3)));
%!   assert (pack (cast ([4 5 6], cls)), cast (4, cls));
%!   ## A complex input packs its real part into a real array.
%!   Z = cast (magic (3), cls) + 1i * cast (ones (3), cls);
%!   assert (isreal (pack (Z)));
%!   assert (pack (Z), pack (real (Z)));
%! endfor

%!test
%! ## Called without an output the result lands in ans; later inputs are ignored.
%! tripack32 (single (3));
%! assert (ans, single (3));
%! tripack64 (4);
%! assert (ans, 4);
%! A = single (magic (4));
%! assert (tripack32 (A, "ignored", {1}), tripack32 (A));
%! assert (tripack64 (double (A), "ignored"), tripack64 (double (A)));

%!test
%! ## Signed zeros, infinities, NaN payloads (one signalling) and subnormals.
%! s32 = uint32 ([0; 2147483648; 2139095040; 4286578688; 2143289344; 2143364933;
%!                2139095041; 4288724719; 1; 8388607; 2155872255; 2139095039]);
%! A = reshape (typecast ([s32; s32(1:4)], "single"), 4, 4);
%! assert (bits_of (tripack32 (A)), s32([1 5 6 9 10 11 1 2 3 4]));
%! s64 = [uint64(0); bitshift(uint64(1), 63); uint64(9218868437227405312);
%!        uint64(18442240474082181120); uint64(9221120237041090560);
%!        uint64(9221120237041164613); uint64(9218868437227405313);
%!        uint64(18443366373989023727); uint64(1); uint64(4503599627370495);
%!        uint64(9227875636482146303); uint64(9218868437227405311)];
%! D = reshape (typecast ([s64; s64(1:4)], "double"), 4, 4);
%! assert (bits_of (tripack64 (D)), s64([1 5 6 9 10 11 1 2 3 4]));

%!error <^tripack32: expected a single array, got a double array\.$> tripack32 (1)
%!error <^tripack64: expected a double array, got an int8 array\.$> tripack64 (int8 (1))
%!error <^tripack64: expected a double array, got a complex single array\.$> tripack64 (complex (single (1), 1))
%!error <^tripack32: expected a single array, got a complex double array\.$> tripack32 (1i)
%!error <^tripack64: expected a full double array, got a sparse logical array\.$> tripack64 (sparse (true))
%!error <^tripack64: expected a full double array, got a sparse complex double array\.$> tripack64 (sparse (1i))
%!error <^triunpack: expected a full array, got a sparse complex double array\.$> triunpack (sparse ([1i; 2; 3]))
%!error <^tripack32: expected at most 1 output, got 2\.$> [a, b] = tripack32 (single (1))
%!error <^tripack64: expected 1 input \(a square matrix\), got none\.$> tripack64 ()
%!error <^tripack32: expected at most 46340 rows, got 46341\.$> tripack32 (zeros (46341, 1, "single"))
%!error <expected a square matrix \(at least as many columns as rows\), got 3-by-2\.> tripack64 (ones (3, 2))
