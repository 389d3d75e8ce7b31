% Tests of trichol, trisolve, trilogdet and triinv against Octave's own chol,
% mldivide, det and chol2inv on random positive definite matrices: every
% class, real and complex, both layouts, one page and several, well and
% badly conditioned (condition 1e4 in single, 1e10 in double). Accuracy is
% measured as LAPACK's own tests measure it; each page of a batch must equal
% the call on that page alone, bit for bit.

%!function A = spd (n, cls, cplx, kappa)
%!  ## A Hermitian positive definite matrix of condition about kappa.
%!  if (cplx)
%!    [Q, ~] = qr (randn (n) + 1i * randn (n));
%!  else
%!    [Q, ~] = qr (randn (n));
%!  endif
%!  e = logspace (0, -log10 (kappa), max (n, 1))(1:n);
%!  A = Q * diag (e) * Q';
%!  A = cast ((A + A') / 2, cls);
%!  A(1:n+1:end) = real (diag (A));
%!endfunction

%!function keep = kept (n, lower_side)
%!  if (lower_side)
%!    keep = tril (true (n));
%!  else
%!    keep = triu (true (n));
%!  endif
%!endfunction

%!function opts = layout_options (lower_side)
%!  if (lower_side)
%!    opts = {"lower"};
%!  else
%!    opts = {};
%!  endif
%!endfunction

%!function [v, A] = packed_pages (n, K, cls, cplx, kappa, lower_side)
%!  ## K packed matrices as columns, and their full pages.
%!  keep = kept (n, lower_side);
%!  A = zeros (n, n, K, cls);
%!  v = zeros (nnz (keep), K, cls);
%!  if (cplx)
%!    A = complex (A);
%!    v = complex (v);
%!  endif
%!  for k = 1:K
%!    A(:,:,k) = spd (n, cls, cplx, kappa);
%!    page = A(:,:,k);
%!    v(:,k) = page(keep);
%!  endfor
%!endfunction

%!function M = full_of (v, n, lower_side)
%!  ## The triangular matrix a packed factor holds.
%!  M = zeros (n, class (v));
%!  if (iscomplex (v))
%!    M = complex (M);
%!  endif
%!  M(kept (n, lower_side)) = v;
%!endfunction

%!function r = norm1 (M)
%!  r = norm (double (M), 1);
%!endfunction

%!function cases = every_case ()
%!  ## class, complex, kappa: well and badly conditioned.
%!  cases = {"double", false, 10; "double", true, 10; "single", false, 10; "single", true, 10;
%!           "double", false, 1e10; "double", true, 1e10; "single", false, 1e4; "single", true, 1e4};
%!endfunction

%!test
%! ## trichol: R'R = A (LL' = A for "lower") within 10 n eps, each page as
%! ## alone, the factor chol gives.
%! rand ("seed", 1); randn ("seed", 1);
%! cases = every_case ();
%! for c = 1:rows (cases)
%!   [cls, cplx, kappa] = cases{c, :};
%!   for lower_side = [false, true]
%!     for n = [2, 7, 40]
%!       K = 3;
%!       [v, A] = packed_pages (n, K, cls, cplx, kappa, lower_side);
%!       opts = layout_options (lower_side);
%!       R = trichol (v, opts{:});
%!       assert (class (R), cls);
%!       assert (size (R), size (v));
%!       for k = 1:K
%!         assert (isequal (trichol (v(:,k), opts{:}), R(:,k)));
%!         F = full_of (R(:,k), n, lower_side);
%!         if (lower_side)
%!           E = A(:,:,k) - F * F';
%!           Fc = chol (A(:,:,k), "lower");
%!         else
%!           E = A(:,:,k) - F' * F;
%!           Fc = chol (A(:,:,k));
%!         endif
%!         assert (norm1 (E) / (n * norm1 (A(:,:,k)) * eps (cls)) <= 10);
%!         assert (double (R(:,k)), double (Fc(kept (n, lower_side))), 1e3 * sqrt (kappa) * eps (cls));
%!         if (cplx)
%!           assert (imag (diag (F)), zeros (n, 1, cls));
%!         endif
%!       endfor
%!     endfor
%!   endfor
%! endfor

%!test
%! ## trisolve: residual within 10 times the one through chol on the full
%! ## matrix (or n eps), for B of as many pages, one page for many, and many
%! ## for one; the factor given with "chol" gives the same X bit for bit.
%! rand ("seed", 2); randn ("seed", 2);
%! cases = every_case ();
%! for c = 1:rows (cases)
%!   [cls, cplx, kappa] = cases{c, :};
%!   for lower_side = [false, true]
%!     n = 33;
%!     opts = layout_options (lower_side);
%!     for pages = [1 1; 3 3; 1 3; 3 1]'
%!       [v, A] = packed_pages (n, pages(1), cls, cplx, kappa, lower_side);
%!       B = randn (n, 4, pages(2), cls);
%!       X = trisolve (v, B, opts{:});
%!       P = max (pages);
%!       assert (size (X, 3), P);
%!       assert (class (X), cls);
%!       assert (isequal (trisolve (trichol (v, opts{:}), B, "chol", opts{:}), X));
%!       for k = 1:P
%!         Ak = A(:,:,min (k, pages(1)));
%!         Bk = B(:,:,min (k, pages(2)));
%!         Rc = chol (Ak);
%!         Xc = Rc \ (Rc' \ Bk);
%!         reference = norm1 (Bk - Ak * Xc) / (norm1 (Ak) * norm1 (Xc));
%!         residual = norm1 (Bk - Ak * X(:,:,k)) / (norm1 (Ak) * norm1 (X(:,:,k)));
%!         assert (residual <= max (10 * reference, n * eps (cls)));
%!         assert (isequal (trisolve (v(:,min (k, pages(1))), Bk, opts{:}), X(:,:,k)));
%!       endfor
%!     endfor
%!   endfor
%! endfor

%!test
%! ## trisolve's classes: single if either operand is, complex if either is.
%! rand ("seed", 3); randn ("seed", 3);
%! n = 12;
%! for clsA = {"double", "single"}
%!   for clsB = {"double", "single"}
%!     for cplxA = [false, true]
%!       for cplxB = [false, true]
%!         A = spd (n, clsA{1}, cplxA, 10);
%!         v = A(triu (true (n)));
%!         B = cast (randn (n, 3), clsB{1});
%!         if (cplxB)
%!           B = complex (B, cast (randn (n, 3), clsB{1}));
%!         endif
%!         X = trisolve (v, B);
%!         single_result = any (strcmp ({clsA{1}, clsB{1}}, "single"));
%!         assert (isa (X, "single"), single_result);
%!         assert (iscomplex (X), cplxA || cplxB);
%!         tolerance = 100 * eps (class (X));
%!         assert (norm1 (B - A * X) / (norm1 (A) * norm1 (X)) <= tolerance);
%!       endfor
%!     endfor
%!   endfor
%! endfor

%!test
%! ## trilogdet: log(det(A)), from the factor alike, where det overflows.
%! rand ("seed", 4); randn ("seed", 4);
%! cases = every_case ();
%! for c = 1:rows (cases)
%!   [cls, cplx, kappa] = cases{c, :};
%!   for lower_side = [false, true]
%!     n = 40;
%!     K = 3;
%!     opts = layout_options (lower_side);
%!     [v, A] = packed_pages (n, K, cls, cplx, kappa, lower_side);
%!     d = trilogdet (v, opts{:});
%!     assert (size (d), [1, K]);
%!     assert (class (d), cls);
%!     assert (isreal (d));
%!     assert (isequal (trilogdet (trichol (v, opts{:}), "chol", opts{:}), d));
%!     for k = 1:K
%!       expected = log (det (double (A(:,:,k))));
%!       assert (double (d(k)), real (expected), 1e3 * sqrt (kappa) * n * eps (cls) * max (1, abs (expected)));
%!       assert (isequal (trilogdet (v(:,k), opts{:}), d(k)));
%!     endfor
%!   endfor
%! endfor
%! assert (trilogdet (1e200 * [1; 0; 1]), 2 * log (1e200), 1e-12);

%!test
%! ## triinv: residual within 10 times chol2inv's (or n eps), each page as alone.
%! rand ("seed", 5); randn ("seed", 5);
%! cases = every_case ();
%! for c = 1:rows (cases)
%!   [cls, cplx, kappa] = cases{c, :};
%!   for lower_side = [false, true]
%!     n = 31;
%!     K = 2;
%!     opts = layout_options (lower_side);
%!     [v, A] = packed_pages (n, K, cls, cplx, kappa, lower_side);
%!     W = triinv (v, opts{:});
%!     assert (class (W), cls);
%!     assert (isequal (triinv (trichol (v, opts{:}), "chol", opts{:}), W));
%!     keep = kept (n, lower_side);
%!     for k = 1:K
%!       assert (isequal (triinv (v(:,k), opts{:}), W(:,k)));
%!       Wf = full_of (W(:,k), n, lower_side);
%!       Wf = Wf + Wf' - diag (diag (Wf));
%!       Wc = chol2inv (chol (A(:,:,k)));
%!       I = eye (n);
%!       reference = norm1 (I - A(:,:,k) * Wc) / (norm1 (A(:,:,k)) * norm1 (Wc));
%!       residual = norm1 (I - A(:,:,k) * Wf) / (norm1 (A(:,:,k)) * norm1 (Wf));
%!       assert (residual <= max (10 * reference, n * eps (cls)));
%!       if (cplx)
%!         assert (imag (diag (Wf)), zeros (n, 1, cls));
%!       endif
%!     endfor
%!   endfor
%! endfor

%!test
%! ## [R, p] = trichol: the order where a page fails, as chol reports it,
%! ## and the leading block's factor; NaN or Inf fail at the first order
%! ## that holds one.
%! for lower_side = [false, true]
%!   opts = layout_options (lower_side);
%!   keep = kept (5, lower_side);
%!   A = [4 2 0 0 0; 2 3 1 0 0; 0 1 -5 0 0; 0 0 0 1 0; 0 0 0 0 1];
%!   [R, p] = trichol (A(keep), opts{:});
%!   [Rc, pc] = chol (A);
%!   assert (p, pc);
%!   if (lower_side)
%!     Rc = Rc';
%!   endif
%!   assert (R, Rc(kept (2, lower_side)), 4 * eps);
%!   B = eye (5);
%!   B(2, 4) = NaN;
%!   B(4, 2) = NaN;
%!   [R, p] = trichol ([A(keep), B(keep), eye(5)(keep)], opts{:});
%!   assert (p, [3, 4, 0]);
%!   first = zeros (5);
%!   first(1:2, 1:2) = Rc;
%!   second = zeros (5);
%!   second(1:3, 1:3) = eye (3);
%!   expected = [first(keep), second(keep), eye(5)(keep)];
%!   assert (R, expected, 4 * eps);
%!   [R, p] = trichol ([1; NaN; 1], opts{:});
%!   assert (p, 2);
%!   assert (R, 1);
%!   [R, p] = trichol ([-1; 0; 1], opts{:});
%!   assert (p, 1);
%!   assert (size (R), [0, 1]);
%! endfor

%!test
%! ## Empty cases, the row form, "hermitian" and the diagonal's imaginary parts.
%! assert (size (trichol (zeros (0, 3))), [0, 3]);
%! assert (trichol (4), 2);
%! assert (trichol (single (4), "lower"), single (2));
%! assert (trilogdet (zeros (0, 2)), zeros (1, 2));
%! assert (size (trichol (zeros (6, 0))), [6, 0]);
%! assert (size (trilogdet (zeros (6, 0))), [1, 0]);
%! assert (size (triinv (zeros (6, 0, "single"))), [6, 0]);
%! assert (size (trisolve (zeros (6, 0), ones (3, 2))), [3, 2, 0]);
%! assert (size (trisolve (zeros (0, 1), zeros (0, 2))), [0, 2]);
%! [R, p] = trichol (zeros (3, 0));
%! assert (size (R), [3, 0]);
%! assert (size (p), [1, 0]);
%! A = spd (9, "double", true, 10);
%! v = A(triu (true (9)));
%! assert (isequal (trichol (v.'), trichol (v).'));
%! assert (isequal (triinv (v.'), triinv (v).'));
%! assert (isequal (trisolve (v.', ones (9, 2)), trisolve (v, ones (9, 2))));
%! assert (isequal (trichol (v, "hermitian"), trichol (v)));
%! w = v;
%! diagonal = (1:9) .* (2:10) / 2;
%! w(diagonal) = complex (real (w(diagonal)), 0.5);
%! assert (isequal (trichol (w), trichol (v)));
%! assert (isequal (trilogdet (w), trilogdet (v)));
%! assert (isequal (triinv (w), triinv (v)));
