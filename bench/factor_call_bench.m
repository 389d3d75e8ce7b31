% Whole calls of trichol, trisolve, trilogdet and triinv in Octave (an
% Octave-only script) against the full-storage route of the same class:
% chol (A) and chol (triunpack (v)); R = chol (A); R \ (R' \ B) and, from a
% factor, R \ (R' \ B) alone, with 1 and 100 columns; 2*sum(log(diag(chol
% (A)))); chol2inv (chol (A)). Every contender runs once per round, the
% rounds interleaved, each pair's two sides first in turn; the medians and
% their ratios are printed, and written as JSON to the file
% TRIPACK_BENCH_JSON names, when it names one (render with bench/tables.py
% --calls). TRIPACK_BENCH_ORDERS (default "2000 4000 8000"),
% TRIPACK_BENCH_TYPES (default "single double single-complex
% double-complex") and TRIPACK_BENCH_ROUNDS (default 5) narrow the run.
% Run with the Octave-native modules and this folder on the path; the BLAS
% threads are OpenBLAS's own (OPENBLAS_NUM_THREADS).
function factor_call_bench ()
  orders = str2num (env_or ("TRIPACK_BENCH_ORDERS", "2000 4000 8000"));
  types = strsplit (env_or ("TRIPACK_BENCH_TYPES", "single double single-complex double-complex"));
  rounds = str2double (env_or ("TRIPACK_BENCH_ROUNDS", "5"));
  columns = {"type", "order", "call", "packed ms", "full ms", "packed ÷ full", "target"};
  section = struct ("title", sprintf ("Computing on the packed form against the full route (OPENBLAS_NUM_THREADS=%s)", ...
                                      env_or ("OPENBLAS_NUM_THREADS", "default")), ...
                    "columns", {columns}, "rows", {{}});
  printf ("%-15s %5s %-34s %10s %10s %8s %7s\n", columns{:});
  time_type ("double", 4, 1);  % loads the modules and starts the BLAS before anything is timed
  for t = 1:numel (types)
    for n = orders
      section.rows = [section.rows, time_type(types{t}, n, rounds)];
    endfor
  endfor
  write_bench_report ({section});
endfunction
% A positive definite matrix made in O(n^2): diagonally dominant.
function A = positive_definite (n, cls, cplx)
  B = rand (n, cls);
  if (cplx)
    B = complex (B, rand (n, cls));
  endif
  A = (B + B') / 2 + n * eye (n, cls);
endfunction

function result = time_type (type, n, rounds)
  cls = strtok (type, "-");
  cplx = any (strfind (type, "complex"));
  A = positive_definite (n, cls, cplx);
  v = tripack (A);
  R = chol (A);
  Rp = tripack (R);
  b1 = rand (n, 1, cls);
  b100 = rand (n, 100, cls);
  % Pairs of contenders: the packed call, the full route, the target ratio.
  pairs = {"trichol (v) vs chol (A)", @() trichol (v), @() chol (A), 1.0;
           "trichol (v) vs chol (triunpack (v))", @() trichol (v), @() chol (triunpack (v)), 0.7;
           "trisolve (v, b), 1 column", @() trisolve (v, b1), @() full_solve (A, b1), 1.2;
           "trisolve (v, B), 100 columns", @() trisolve (v, b100), @() full_solve (A, b100), 1.2;
           "trisolve (R, b, \"chol\"), 1 column", @() trisolve (Rp, b1, "chol"), @() R \ (R' \ b1), 1.2;
           "trisolve (R, B, \"chol\"), 100 columns", @() trisolve (Rp, b100, "chol"), @() R \ (R' \ b100), 1.2;
           "trilogdet (v)", @() trilogdet (v), @() 2 * sum (log (diag (chol (A)))), 1.2;
           "triinv (v)", @() triinv (v), @() chol2inv (chol (A)), 1.2};
  times = zeros (rows (pairs), 2, rounds);
  for round = 1:rounds
    for p = 1:rows (pairs)
      for side = circshift ([1, 2], mod (round, 2))
        f = pairs{p, side + 1};
        start = tic ();
        out = f ();
        times(p, side, round) = toc (start);
        clear out;
      endfor
    endfor
  endfor
  result = {};
  for p = 1:rows (pairs)
    packed = median (times(p, 1, :));
    full = median (times(p, 2, :));
    if (n < 10)
      continue;
    endif
    printf ("%-15s %5d %-34s %10.1f %10.1f %8.2f %7.2f\n", type, n, pairs{p, 1}, 1e3 * packed, 1e3 * full, ...
            packed / full, pairs{p, 4});
    result{end + 1} = {type, n, pairs{p, 1}, 1e3 * packed, 1e3 * full, packed / full, pairs{p, 4}};
  endfor
endfunction

function X = full_solve (A, B)
  R = chol (A);
  X = R \ (R' \ B);
endfunction
