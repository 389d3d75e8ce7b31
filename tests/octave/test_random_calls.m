% Thousands of random calls of every module, with a fixed seed, against an
% oracle built from Octave's own indexing: all classes, empty, wide, tall and
% 3-D shapes, complex and sparse inputs, NaN and Inf. Every call must either
% return what the oracle gives, bit for bit, or refuse with an identifier of
% the called module.

%!function [ok, expected] = oracle (module, cls, X)
%!  ## What the module, of class CLS, must return for X, from indexing alone;
%!  ## ok is false where it must refuse.
%!  ok = isa (X, cls) && ! issparse (X);
%!  expected = [];
%!  if (! ok)
%!    return;
%!  endif
%!  m = rows (X);
%!  if (m == 0)
%!    flat = zeros (0, 0, cls);
%!  else
%!    flat = reshape (real (X), m, []);   # the host sees trailing dimensions as columns
%!  endif
%!  if (strncmp (module, "tripack", 7))
%!    ok = m <= 46340 && columns (flat) >= m;
%!    if (ok)
%!      block = flat(:, 1:m);
%!      expected = block(triu (true (m)));
%!      expected = reshape (expected, [], 1);
%!    endif
%!  else
%!    n = floor (sqrt (2 * m));
%!    ok = m < 2^30 && numel (flat) >= n * (n + 1) / 2;
%!    if (ok)
%!      M = zeros (n, cls);
%!      M(triu (true (n))) = flat(1:n*(n+1)/2);
%!      T = M.';
%!      lower = tril (true (n), -1);
%!      M(lower) = T(lower);
%!      expected = M;
%!    endif
%!  endif
%!endfunction

%!function X = random_input (classes, own)
%!  shapes = {[0 0], [0 3], [3 0], [1 1], [1 5], [5 1], [3 3], [4 6], [6 4], ...
%!            [6 1], [7 1], [8 1], [10 1], [10 3], [2 2 2], [3 3 2], [15 1 2], ...
%!            [12 12], [21 1], [20 1], [9 9 3], [17 17], [33 40], [136 1], [40 40]};
%!  shape = shapes{randi (numel (shapes))};
%!  if (rand () < 0.6)
%!    cls = own;                   # most calls reach the copies
%!  else
%!    cls = classes{randi (numel (classes))};
%!  endif
%!  values = randn (shape) * 10;
%!  specials = [NaN, Inf, -Inf, 0, -0, realmin / 4];
%!  pick = rand (size (values)) < 0.1;
%!  values(pick) = specials(randi (numel (specials), nnz (pick), 1));
%!  switch (cls)
%!    case {"single", "double"}
%!      X = cast (values, cls);
%!      if (rand () < 0.15)
%!        X = complex (X, cast (randn (shape), cls));
%!      endif
%!      if (rand () < 0.1 && numel (shape) == 2 && strcmp (cls, "double"))
%!        X = sparse (X);
%!      endif
%!    case "logical"
%!      X = values > 0;
%!    case "char"
%!      X = char (randi ([65, 90], shape));
%!    case "cell"
%!      X = num2cell (values);
%!    case "struct"
%!      X = struct ("v", num2cell (values));
%!    case "function_handle"
%!      X = @sin;
%!    otherwise
%!      X = cast (values, cls);
%!  endswitch
%!endfunction

%!test
%! rand ("seed", 7); randn ("seed", 7);
%! rand ("state", 7); randn ("state", 7);
%! modules = [width_named("tripack"); width_named("triunpack")];
%! classes = {"single", "double", "single", "double", "int8", "uint16", "int32", ...
%!            "uint64", "logical", "char", "cell", "struct", "function_handle"};
%! calls = 6000;
%! refused = 0;
%! for k = 1:calls
%!   [handle, cls] = modules{randi (rows (modules)), :};
%!   module = func2str (handle);
%!   X = random_input (classes, cls);
%!   [ok, expected] = oracle (module, cls, X);
%!   try
%!     got = feval (module, X);
%!   catch failure
%!     assert (! ok, "%s refused an input it must take: %s", module, failure.identifier);
%!     assert (strncmp (failure.identifier, [module ":"], numel (module) + 1),
%!             "%s raised '%s'", module, failure.identifier);
%!     refused += 1;
%!     continue;
%!   end_try_catch
%!   assert (ok, "%s took an input of class %s, size %s", module, class (X), mat2str (size (X)));
%!   assert (class (got), class (expected));
%!   assert (size (got), size (expected));
%!   assert (isreal (got));
%!   assert (bits_of (got), bits_of (expected));
%! endfor
%! printf ("%d random calls, %d refused with the module's identifier\n", calls, refused);
%! assert (refused > 0 && refused < calls);
