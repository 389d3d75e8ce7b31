% The extra memory of trichol, trisolve, trilogdet and triinv against the
% route through triunpack (an Octave-only script): each call runs in a fresh
% octave-cli that loads v (and b) from a file, resets its peak resident
% size, and reports the peak after the call less the resident size before
% it and the output's own bytes (after one warm-up call on an order-2
% matrix, which loads the module and starts the BLAS), in elements of v's class, as a multiple of
% T = n(n+1)/2. TRIPACK_BENCH_ORDER (default 4000) and TRIPACK_BENCH_TYPE
% (default double) choose the matrix; the modules' folder must be on the
% path of the child processes: TRIPACK_OCT_DIR names it.
function factor_memory_bench ()
  n = str2double (env_or ("TRIPACK_BENCH_ORDER", "4000"));
  cls = env_or ("TRIPACK_BENCH_TYPE", "double");
  folder = getenv ("TRIPACK_OCT_DIR");
  file = [tempname() ".mat"];
  B = rand (n, cls);
  A = (B + B') / 2 + n * eye (n, cls);
  v = tripack (A);
  b = rand (n, 1, cls);
  save ("-binary", file, "v", "b");
  clear A B;
  calls = {"trichol (v)", "chol (triunpack (v))";
           "trisolve (v, b)", "full_solve (triunpack (v), b)";
           "trilogdet (v)", "2 * sum (log (diag (chol (triunpack (v)))))";
           "triinv (v)", "tripack (chol2inv (chol (triunpack (v))))"};
  T = n * (n + 1) / 2;
  printf ("%-45s %12s\n", "call", "extra / T");
  for k = 1:numel (calls)
    script = sprintf (["addpath ('%s'); load ('%s'); ", ...
                       "function X = full_solve (A, b) R = chol (A); X = R \\ (R' \\ b); endfunction; ", ...
                       "V = v; Bb = b; v = cast ([2; 0; 2], '%s'); b = cast ([1; 1], '%s'); out = %s; ", ...
                       "v = V; b = Bb; clear V Bb out; ", ...
                       "fid = fopen ('/proc/self/clear_refs', 'w'); fputs (fid, '5'); fclose (fid); ", ...
                       "before = kib ('VmRSS'); out = %s; after = kib ('VmHWM'); ", ...
                       "w = whos ('out'); printf ('%%.3f\\n', ((after - before) * 1024 - w.bytes) / %d);"], ...
                      folder, file, cls, cls, calls{k}, calls{k}, T * numel (typecast (zeros (1, cls), "uint8")));
    helper = "function r = kib (name) s = fileread ('/proc/self/status'); r = str2double (regexp (s, [name ':\\s*(\\d+)'], 'tokens', 'once'){1}); endfunction; ";
    [~, output] = system (sprintf ("octave-cli --no-gui --norc -q --eval \"%s%s\"", helper, script));
    printf ("%-45s %12s\n", calls{k}, strtrim (output));
  endfor
  delete (file);
endfunction
