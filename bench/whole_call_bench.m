% Whole calls in Octave: each module against the idioms users write instead,
% and against the host's floor (host_floor: the same reads, an output of the
% same size filled with one byte value). Prints median times and ratios.
% Run with the module folder and this folder on the path.
orders = [256, 1024, 2048, 4096, 8192];
classes = {"single", "double"};
packers = struct ("single", @tripack32, "double", @tripack64);
unpackers = struct ("single", @triunpack32, "double", @triunpack64);

function t = median_time (f, repetitions)
  times = zeros (1, repetitions);
  for k = 1:repetitions
    start = tic ();
    out = f ();
    times(k) = toc (start);
    clear out;
  endfor
  t = median (times);
endfunction

function M = unpack_idiom (v, n, cls)
  M = zeros (n, cls);
  M(triu (true (n))) = v;
  M = M + triu (M, 1).';
endfunction

printf ("%-6s %-6s %6s %11s %11s %11s %12s %12s\n", "call", "type", "order", ...
        "module ms", "idiom ms", "floor ms", "module/idiom", "module/floor");
for c = 1:numel (classes)
  cls = classes{c};
  pack = packers.(cls);
  unpack = unpackers.(cls);
  for n = orders
    repetitions = max (5, round (2e7 / n^2));
    A = rand (n, cls);
    A = triu (A) + triu (A, 1).';
    v = pack (A);
    calls = {"pack", @() pack (A), @() A(triu (true (n))), @() host_floor (A, 1);
            "unpack", @() unpack (v), @() unpack_idiom (v, n, cls), @() host_floor (v, 2)};
    for r = 1:size (calls, 1)
      [call, module, idiom, floor_call] = calls{r, :};
      t = [median_time(module, repetitions), median_time(idiom, repetitions), ...
           median_time(floor_call, repetitions)];
      printf ("%-6s %-6s %6d %11.2f %11.2f %11.2f %12.2f %12.2f\n", call, cls, n, ...
              1e3 * t, t(1) / t(2), t(1) / t(3));
    endfor
    clear A v;
  endfor
endfor
