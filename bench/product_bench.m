% Products with packed matrices (an Octave-only script): trimtimes (v, X)
% against A*X on the full matrix of the same class, for one column and for
% 64, real, complex Hermitian and complex symmetric, single and double,
% each pair of calls interleaved, medians of TRIPACK_BENCH_REPEATS (at least
% 5). The BLAS's threads are what the environment gives (run it once as it
% is and once with OPENBLAS_NUM_THREADS=1). Prints the table and writes it
% as JSON (write_bench_report). Run with the Octave-native modules and this
% folder on the path; TRIPACK_BENCH_ORDERS (say "4000 8000") sets the
% orders.
orders = str2num (env_or ("TRIPACK_BENCH_ORDERS", "4000 8000"));
repeats = max (5, str2double (getenv ("TRIPACK_BENCH_REPEATS")));
blas_threads = env_or ("OPENBLAS_NUM_THREADS", sprintf ("default (%d processors)", nproc ()));

% A random matrix of the kind, order and class, and its packed form.
function [A, v, options] = operand (kind, n, cls)
  A = randn (n, cls);
  options = {};
  if (! strcmp (kind, "real"))
    A = complex (A, randn (n, cls));
  endif
  if (strcmp (kind, "hermitian"))
    A = triu (A) + triu (A, 1)';
    A(1:n + 1:end) = real (diag (A));
    options = {"hermitian"};
  else
    A = triu (A) + triu (A, 1).';
  endif
  v = tripack (A);
endfunction

% Medians of `repeats` calls of f and g, taken in turn, after one untimed
% call of each: the first call of a row faults in its working memory and,
% in the first rows of a run, loads the module and starts the BLAS's
% threads.
function [tf, tg] = interleaved_medians (f, g, repeats)
  times = zeros (2, repeats);
  out = f ();
  clear out;
  out = g ();
  clear out;
  for k = 1:repeats
    start = tic ();
    out = f ();
    times(1, k) = toc (start);
    clear out;
    start = tic ();
    out = g ();
    times(2, k) = toc (start);
    clear out;
  endfor
  tf = median (times(1, :));
  tg = median (times(2, :));
endfunction

columns_heading = {"kind", "type", "order", "columns", "trimtimes ms", "A*X ms", "trimtimes ÷ A*X", ...
                   "packed GB/s"};
section = struct ("title", sprintf ("trimtimes (v, X) against A*X, BLAS threads: %s", blas_threads), ...
                  "columns", {columns_heading}, "rows", {{}});
printf ("%-9s %-6s %5s %7s %12s %9s %9s %11s\n", "kind", "type", "order", "columns", "trimtimes ms", ...
        "A*X ms", "ratio", "packed GB/s");
for cls = {"single", "double"}
  for kind = {"real", "hermitian", "symmetric"}
    for n = orders
      [A, v, options] = operand (kind{1}, n, cls{1});
      for m = [1, 64]
        X = cast (randn (n, m), cls{1});
        if (! strcmp (kind{1}, "real"))
          X = complex (X, cast (randn (n, m), cls{1}));
        endif
        [tp, tf] = interleaved_medians (@() trimtimes (v, X, options{:}), @() A * X, repeats);
        bytes = numel (v) * (1 + ! isreal (v)) * (4 + 4 * strcmp (cls{1}, "double"));
        printf ("%-9s %-6s %5d %7d %12.2f %9.2f %9.2f %11.1f\n", kind{1}, cls{1}, n, m, 1e3 * tp, 1e3 * tf, ...
                tp / tf, bytes / tp / 1e9);
        section.rows{end + 1} = {kind{1}, cls{1}, n, m, 1e3 * tp, 1e3 * tf, tp / tf, bytes / tp / 1e9};
      endfor
      clear A v X;
    endfor
  endfor
endfor

write_bench_report ({section});
