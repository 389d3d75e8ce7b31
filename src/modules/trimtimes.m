function varargout = trimtimes (varargin)
%TRIMTIMES Multiply packed symmetric or Hermitian matrices by full matrices.
%   Y = TRIMTIMES(V, X) returns A*X, where A is the N-by-N symmetric matrix
%   that TRIUNPACK(V) gives: V holds its upper triangle, diagonal included,
%   column by column, T = N*(N+1)/2 elements, and X is N-by-M. A is never
%   unpacked: for up to 8 columns of X the product reads the packed form
%   once, on several threads for large A; for more it goes through the
%   host's own BLAS: a large A as diagonal blocks and strips of the
%   blocks between them, each copied from V in turn (on several threads,
%   into at most 32 MiB of working memory for any N up to 65535), else a
%   few whole columns of A at a time, copied from V. It needs no N-by-N
%   matrix.
%
%   Y = TRIMTIMES(V, X, OPTIONS...) reads V as TRIUNPACK(V, OPTIONS...)
%   does: "lower" for the lower triangle, "nodiag" for a triangle without
%   its diagonal (a condensed distance vector, with "lower"), whose
%   diagonal is 0 or the real scalar D given right after it
%   ("nodiag", D), converted to V's class; "upper" names the default.
%   Complex V is complex symmetric (A.' == A) unless "hermitian" is given:
%   then each element's mirror is its conjugate and the imaginary parts of
%   the diagonal count as 0 (A' == A). Options come in any order and any
%   case.
%
%   V and X are single or double, real or complex, in any combination; Y
%   is single where either is, and complex where either is, as A*X is.
%   A T-by-K V holds K packed matrices (a 1-by-T row is one) and an
%   N-by-M-by-K X as many pages: Y(:,:,k) is the product of page k of each.
%   One packed matrix serves every page of X, and one page of X every
%   packed matrix. Empty operands give empty products of the same shapes:
%   order 0, M = 0 or K = 0. The BLAS counts in 32-bit integers in
%   Octave: N is at most 65535 (whose T fits) and N*M at most 2^31 - 1.
%
%   Errors (identifiers trimtimes:<mnemonic>):
%     V and X must be given ...................... trimtimes:notEnoughInputs
%     at most one output ......................... trimtimes:tooManyOutputs
%     V and X must be single or double .......... trimtimes:invalidClass
%     V and X must be full, not sparse ........... trimtimes:sparseInput
%     V at most 2, X at most 3 dimensions ........ trimtimes:tooManyDimensions
%     T must be exactly a packed length .......... trimtimes:notPackedLength
%     X must have N rows and 1 or K pages ........ trimtimes:sizeMismatch
%     D must be a real numeric or logical scalar . trimtimes:invalidDiagonal
%     an option that is not one of the above ..... trimtimes:unknownOption
%     an option given twice ...................... trimtimes:repeatedOption
%     "upper" with "lower" ....................... trimtimes:conflictingOptions
%     N or N*M past the BLAS, or Y past the host . trimtimes:tooLarge
%     the output could not be allocated .......... trimtimes:outOfMemory
%     the module is not built or not on the path . trimtimes:notBuilt
%
%   Example:
%       A = magic(4); A = A + A.';
%       v = tripack(A);
%       x = (1:4).';
%       norm(trimtimes(v, x) - A*x)     % 0
%       D = [0 3 4; 3 0 5; 4 5 0];
%       d = D(tril(true(3), -1));
%       trimtimes(d, eye(3), "lower", "nodiag")   % D
%
%   See also TRIPACK, TRIUNPACK, MTIMES.

% Runs only when the compiled module is missing from the path.
error('trimtimes:notBuilt', ...
      'trimtimes is not built: build the module and put its folder on the path.');
end

%!function r = oracle (v, x, options)
%!  pages = max (columns (v), size (x, 3));
%!  if (rows (v) == 1 && columns (v) != 1)
%!    v = v.';
%!    pages = size (x, 3);
%!  endif
%!  r = [];
%!  for k = 1:pages
%!    a = triunpack (v(:, min (k, columns (v))), options{:});
%!    r = cat (3, r, a * x(:, :, min (k, size (x, 3))));
%!  endfor
%!  if (isempty (r))
%!    r = zeros (size (x, 1), size (x, 2), pages, class (a * x(:, :, 1)));
%!  endif
%!endfunction

%!function check (v, x, varargin)
%!  y = trimtimes (v, x, varargin{:});
%!  r = oracle (v, x, varargin);
%!  assert (size (y), size (r));
%!  assert (class (y), class (r));
%!  assert (iscomplex (y), iscomplex (r));
%!  scale = max (1, max (abs (r(:))));
%!  assert (max (abs (y(:) - r(:))) <= 20 * rows (x) * eps (class (r)) * scale);
%!endfunction

%!function z = random_of (sz, cls, complex_part)
%!  z = cast (randn (sz), cls);
%!  if (complex_part)
%!    z = complex (z, cast (randn (sz), cls));
%!  endif
%!endfunction

% Every class pair, layout, mirror, column count (both routes) and page
% pairing, against Octave's own product with the unpacked matrix.
%!test
%! randn ("state", 21);
%! layouts = {{}, {"lower"}, {"nodiag"}, {"lower", "nodiag", 2.5}, {"hermitian"}, {"Lower", "Hermitian"}, ...
%!            {"hermitian", "nodiag", int8(-3)}};
%! classes = {"single", "double"};
%! for vc = 1:2
%!   for xc = 1:2
%!     for vz = [false, true]
%!       for xz = [false, true]
%!         for l = 1:numel (layouts)
%!           options = layouts{l};
%!           n = 7 - any (strcmp (options, "nodiag"));
%!           t = n * (n + 1) / 2;
%!           for m = [1, 3, 9]
%!             for pages = [1 1; 3 3; 1 3; 3 1].'
%!               v = random_of ([t, pages(1)], classes{vc}, vz);
%!               x = random_of ([7, m, pages(2)], classes{xc}, xz);
%!               check (v, x, options{:});
%!             endfor
%!           endfor
%!         endfor
%!       endfor
%!     endfor
%!   endfor
%! endfor

% Orders around the panels' width, the row form, and the edges of emptiness.
%!test
%! randn ("state", 5);
%! for n = [1, 2, 3, 4, 5, 16, 33, 64, 65, 150]
%!   for m = [1, 4, 40]
%!     v = randn (n * (n + 1) / 2, 1);
%!     check (v, randn (n, m));
%!     check (v.', randn (n, m), "lower");
%!     check (complex (v, v), single (randn (n, m)), "hermitian");
%!     check (complex (v, 1), randn (n, m), "lower");
%!     check (v(1:end - n), randn (n, m, 2), "lower", "nodiag", 1);
%!   endfor
%! endfor
% Packed matrices large enough for threads: panels copied by a team, and one
% column split over threads.
%!test
%! randn ("state", 7);
%! n = 1700;
%! v = randn (n * (n + 1) / 2, 1);
%! check (v, randn (n, 3), "lower");
%! check (v, randn (n, 1));
%! check (v, randn (n, 1), "lower");
%! check (complex (v, 1), randn (n, 1));
%! check (complex (v, 1), randn (n, 1), "lower");
% Many columns of X with packed matrices large enough for threads, which go
% through blocks of the triangle copied in turn: every kind and layout, odd and even orders, pages of either
% operand serving the other's, against A*X on the unpacked matrix, within
% a bound relative to the norms. Each takes the smallest orders whose packed
% matrix, in the product's type, is a threaded fill (threadedFillBytes, 10 MiB).
%!function check_norms (v, x, varargin)
%!  y = trimtimes (v, x, varargin{:});
%!  r = oracle (v, x, varargin);
%!  assert (size (y), size (r));
%!  assert (class (y), class (r));
%!  a = triunpack (v(:, 1), varargin{:});
%!  bound = 4 * rows (x) * eps (class (r)) * norm (a, 1) * norm (x(:, :, 1), 1);
%!  for k = 1:size (r, 3)
%!    assert (norm (y(:, :, k) - r(:, :, k), 1) <= bound);
%!  endfor
%!endfunction
%!function n = threaded_order (element_bytes, parity)
%!  n = ceil (sqrt (2 * 10 * 2^20 / element_bytes)) + parity;
%!endfunction
%!test
%! randn ("state", 26);
%! kinds = {{"single", false, {}, 4}, {"double", true, {}, 16}, {"double", true, {"hermitian"}, 16}, ...
%!          {"single", true, {"lower", "hermitian"}, 8}, {"double", false, {"lower"}, 8}, ...
%!          {"single", true, {"lower"}, 8}};
%! for parity = [0, 1]
%!   for k = 1:numel (kinds)
%!     [cls, complex_part, options, bytes] = kinds{k}{:};
%!     n = threaded_order (bytes, parity);
%!     v = random_of ([n * (n + 1) / 2, 1], cls, complex_part);
%!     check_norms (v, random_of ([n, 24], cls, complex_part), options{:});
%!   endfor
%!   n = threaded_order (16, parity);
%!   t = n * (n + 1) / 2;
%!   v = random_of ([t, 2], "double", true);
%!   check_norms (v, random_of ([n, 9], "double", false), "lower");
%!   check_norms (v, random_of ([n, 12, 2], "double", true));
%!   check_norms (random_of ([t - n, 1], "double", false), random_of ([n, 16], "double", true), "nodiag", 2);
%!   check_norms (random_of ([t - n, 1], "double", true), random_of ([n, 10], "double", true), "nodiag", 3, ...
%!                "hermitian");
%!   n = threaded_order (8, parity);
%!   t = n * (n + 1) / 2;
%!   check_norms (random_of ([t, 1], "double", true), random_of ([n, 5, 2], "single", true), "hermitian");
%!   check_norms (random_of ([t - n, 2], "single", true), random_of ([n, 10], "single", true), "lower", "nodiag", -1);
%! endfor
%!assert (size (trimtimes (zeros (0, 1), zeros (0, 3))), [0, 3])
%!assert (size (trimtimes (zeros (6, 0), ones (3, 2))), [3, 2, 0])
%!assert (size (trimtimes (ones (6, 1), ones (3, 2, 0))), [3, 2, 0])
%!assert (size (trimtimes (ones (6, 2), ones (3, 0))), [3, 0, 2])
%!assert (trimtimes (zeros (0, 1), ones (1, 2), "nodiag", 3), [3, 3])
%!assert (class (trimtimes (single (1), 1i)), "single")
%!assert (size (trimtimes (zeros (65535 * 65536 / 2, 0), zeros (65535, 1, 0))), [65535, 1, 0])
%!assert (trimtimes ([1; 2; 3], [1; 1]), [3; 5])
%!assert (trimtimes ([2; 1i; 3], [1; 0]), [2; 1i])
%!assert (trimtimes ([2; 1i; 3], [1; 0], "hermitian"), [2; -1i])

%!error id=trimtimes:notEnoughInputs trimtimes ()
%!error id=trimtimes:notEnoughInputs trimtimes (1)
%!error id=trimtimes:tooManyOutputs [a, b] = trimtimes (1, 1)
%!error id=trimtimes:invalidClass trimtimes (int8 (1), 1)
%!error id=trimtimes:invalidClass trimtimes (1, true)
%!error id=trimtimes:invalidClass trimtimes ("a", 1)
%!error id=trimtimes:invalidClass trimtimes (1, {1})
%!error id=trimtimes:sparseInput trimtimes (sparse (1), 1)
%!error id=trimtimes:sparseInput trimtimes (1, sparse (1))
%!error <^trimtimes: expected a full X, got a sparse complex double array\.$> trimtimes (1, sparse (1i))
%!error id=trimtimes:tooManyDimensions trimtimes (ones (3, 1, 2), ones (2, 1))
%!error id=trimtimes:tooManyDimensions trimtimes (ones (3, 1), ones (2, 1, 1, 2))
%!error id=trimtimes:notPackedLength trimtimes ([1; 2], ones (2, 1))
%!error id=trimtimes:notPackedLength trimtimes ([1; 2], ones (2, 1), "nodiag")
%!error id=trimtimes:sizeMismatch trimtimes ([1; 2; 3], ones (3, 1))
%!error id=trimtimes:sizeMismatch trimtimes ([1; 2; 3], ones (2, 1), "nodiag")
%!error id=trimtimes:sizeMismatch trimtimes (ones (3, 2), ones (2, 1, 3))
%!error id=trimtimes:tooLarge trimtimes (zeros (65536 * 65537 / 2, 0), zeros (65536, 1, 0))
%!error id=trimtimes:tooLarge trimtimes (zeros (65535 * 65536 / 2, 0), zeros (65535, 32769, 0))
%!error id=trimtimes:tooLarge trimtimes (zeros (0, 2^62), zeros (0, 2^62))
%!error id=trimtimes:invalidDiagonal trimtimes (1, 1, "nodiag", [1 2])
%!error id=trimtimes:invalidDiagonal trimtimes (1, 1, "nodiag", 1i)
%!error id=trimtimes:unknownOption trimtimes (1, 1, "full")
%!error id=trimtimes:unknownOption trimtimes (1, 1, 0)
%!error id=trimtimes:repeatedOption trimtimes (1, 1, "lower", "LOWER")
%!error id=trimtimes:conflictingOptions trimtimes (1, 1, "upper", "lower")
