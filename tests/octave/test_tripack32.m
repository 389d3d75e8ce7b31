% Tests of the tripack32 module in Octave, against Octave's own indexing.

%!function bits = bits32 (x)
%!  bits = typecast (x(:), "uint32");
%!endfunction

%!test
%! ## The packed order is that of A(triu(true(n))), bit for bit.
%! rand ("seed", 1);
%! for n = [0:40, 63:65, 127, 128, 255, 256, 1000]
%!   A = single (rand (n) * 200 - 100);
%!   v = tripack32 (A);
%!   assert (class (v), "single");
%!   assert (size (v), [n*(n+1)/2, 1]);
%!   assert (bits32 (v), bits32 (A(triu (true (n)))));
%! endfor

%!test
%! ## Element (row, column) of e holds 10*row + column, counted from 0.
%! e = single ([0 1 2; 10 11 12; 20 21 22]);
%! assert (tripack32 (e), single ([0; 1; 11; 2; 12; 22]));

%!test
%! assert (size (tripack32 (zeros (0, 0, "single"))), [0, 1]);
%! assert (size (tripack32 (zeros (0, 5, "single"))), [0, 1]);
%! assert (class (tripack32 (zeros (0, 0, "single"))), "single");
%! assert (tripack32 (single (7.5)), single (7.5));
%! assert (size (tripack32 (single (rand (10)))), [55, 1]);

%!test
%! ## Nothing below the diagonal is read.
%! A = single (magic (5));
%! B = A;
%! B(logical (tril (ones (5), -1))) = -1;
%! assert (tripack32 (B), tripack32 (A));

%!test
%! ## More columns than rows: the leading square block is packed.
%! A = single (reshape (1:15, 3, 5));
%! assert (tripack32 (A), tripack32 (A(:, 1:3)));
%! assert (tripack32 (single ([4 5 6])), single (4));

%!test
%! ## A complex input packs its real part into a real array.
%! A = single (magic (3)) + 1i * single (ones (3));
%! v = tripack32 (A);
%! assert (isreal (v));
%! assert (v, tripack32 (real (A)));

%!test
%! ## Called without an output the result lands in ans; later inputs are ignored.
%! tripack32 (single (3));
%! assert (ans, single (3));
%! A = single (magic (4));
%! assert (tripack32 (A, "ignored", {1}), tripack32 (A));

%!test
%! ## Signed zeros, infinities, NaN payloads (one signalling) and subnormals.
%! specials = uint32 ([0; 2147483648; 2139095040; 4286578688; 2143289344; 2143364933;
%!                     2139095041; 4288724719; 1; 8388607; 2155872255; 2139095039]);
%! A = reshape (typecast ([specials; specials(1:4)], "single"), 4, 4);
%! assert (bits32 (tripack32 (A)), specials([1 5 6 9 10 11 1 2 3 4]));

%!test
%! s = evalc ("help tripack32");
%! assert (! isempty (strfind (s, "Pack the upper triangle")));
%! assert (! isempty (strfind (s, "See also")));
%! [~, ~, ext] = fileparts (which ("tripack32"));
%! assert (ext, ".mex");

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
%!error id=tripack32:tooFewColumns tripack32 (single (ones (3, 2)))
%!error id=tripack32:tooFewColumns tripack32 (zeros (2, 0, "single"))
%!error id=tripack32:orderTooLarge tripack32 (zeros (46341, 1, "single"))
%!error <expected a single array, got a double array\.> tripack32 (1)
