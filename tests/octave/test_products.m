% Tests of trimtimes against Octave's own A*X on the unpacked matrix, on
% each of its routes: one column (the module's own product), 16 columns of
% a matrix large enough for threads (blocks of the packed triangle) and the
% same on one thread (panels of columns); real, complex symmetric and
% Hermitian, both layouts, with and without the diagonal, and one packed
% matrix serving three pages of X; and the one-column product's bits on
% threads, the same on every call and for each page alone.

%!function A = random_matrix (n, kind)
%!  ## A random symmetric (or, for "hermitian", Hermitian) matrix of the kind.
%!  A = randn (n);
%!  if (! strcmp (kind, "real"))
%!    A = complex (A, randn (n));
%!  endif
%!  if (strcmp (kind, "hermitian"))
%!    A = triu (A) + triu (A, 1)';
%!    A(1:n+1:end) = real (diag (A));
%!  else
%!    A = triu (A) + triu (A, 1).';
%!  endif
%!endfunction

%!test
%! randn ("seed", 5);
%! n = 1150;  # complex double: a packed matrix large enough for threads
%! unwind_protect
%!   for kind = {"real", "symmetric", "hermitian"}
%!     full_matrix = random_matrix (n, kind{1});
%!     for nodiag = [false, true]
%!       A = full_matrix;
%!       options = {};
%!       if (strcmp (kind{1}, "hermitian"))
%!         options{end + 1} = "hermitian";
%!       endif
%!       if (nodiag)
%!         A(1:n+1:end) = 2.5;
%!         options(end + 1:end + 2) = {"nodiag", 2.5};
%!       endif
%!       for cls = {"double", "single"}
%!         A = cast (A, cls{1});
%!         scale = norm (double (A), 1);
%!         for lower_side = [false, true]
%!           if (lower_side)
%!             v = A(tril (true (n), -nodiag));
%!             layout = [{"lower"}, options];
%!           else
%!             v = A(triu (true (n), nodiag));
%!             layout = options;
%!           endif
%!           for threads = {"", "1"}
%!             setenv ("TRIPACK_NUM_THREADS", threads{1});
%!             for m = [1, 16]
%!               X = cast (complex (randn (n, m, 3), randn (n, m, 3)), cls{1});
%!               Y = trimtimes (v, X, layout{:});
%!               assert (size (Y), [n, m, 3]);
%!               assert (class (Y), cls{1});
%!               for k = 1:3
%!                 relative = norm (Y(:,:,k) - A * X(:,:,k), 1) / (scale * norm (X(:,:,k), 1));
%!                 assert (relative <= 10 * eps (cls{1}), sprintf ("%s %s m=%d", cls{1}, kind{1}, m));
%!               endfor
%!             endfor
%!           endfor
%!         endfor
%!       endfor
%!     endfor
%!   endfor
%! unwind_protect_cleanup
%!   unsetenv ("TRIPACK_NUM_THREADS");
%! end_unwind_protect

%!test
%! ## One column on threads: the same bits on every call, and each page of a
%! ## batch those of the call on that page alone, whichever thread took
%! ## which columns.
%! randn ("seed", 7);
%! n = 1150;  # complex double: a packed matrix large enough for threads
%! for kind = {"symmetric", "hermitian"}
%!   A = random_matrix (n, kind{1});
%!   options = {};
%!   if (strcmp (kind{1}, "hermitian"))
%!     options = {"hermitian"};
%!   endif
%!   for layout = {{}, {"lower"}}
%!     if (isempty (layout{1}))
%!       v = A(triu (true (n)));
%!     else
%!       v = A(tril (true (n)));
%!     endif
%!     X = complex (randn (n, 1, 3), randn (n, 1, 3));
%!     Y = trimtimes (v, X, layout{1}{:}, options{:});
%!     bits = @(Z) bits_of ([real(Z(:)); imag(Z(:))]);
%!     for k = 1:3
%!       assert (bits (Y(:,:,k)), bits (trimtimes (v, X(:,:,k), layout{1}{:}, options{:})));
%!     endfor
%!     for call = 1:5
%!       assert (bits (trimtimes (v, X, layout{1}{:}, options{:})), bits (Y));
%!     endfor
%!   endfor
%! endfor
