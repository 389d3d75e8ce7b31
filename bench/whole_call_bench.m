% Whole calls in Octave (an Octave-only script): each module in both
% bindings, MEX and Octave-native, against the idioms users write instead and
% against each binding's floor (host_floor and native_floor: the same reads,
% an output of the same size written once; octfl4k is the native floor
% without huge-page advice). Prints median times and ratios, and writes them
% as JSON to the file TRIPACK_BENCH_JSON names, when it names one.
% Run with the Octave-native modules and both bench folders (the build's, with
% the floors, and this one) on the path, and
% TRIPACK_MEX_DIR naming the folder of the MEX modules.
orders = [256, 1024, 2048, 4096, 8192];
classes = {"single", "double"};

% The MEX modules share their names with the native ones: copies under other
% names let both run in one session.
mex_copies = tempname ();
mkdir (mex_copies);
for name = {"tripack32", "tripack64", "triunpack32", "triunpack64"}
  copyfile (fullfile (getenv ("TRIPACK_MEX_DIR"), [name{1} ".mex"]), ...
            fullfile (mex_copies, ["mex_" name{1} ".mex"]));
endfor
addpath (mex_copies);

packers = struct ("single", {{@mex_tripack32, @tripack32}}, "double", {{@mex_tripack64, @tripack64}});
unpackers = struct ("single", {{@mex_triunpack32, @triunpack32}}, ...
                    "double", {{@mex_triunpack64, @triunpack64}});

% Median times of the calls fs, their repetitions taken in turn so that
% every call of a row meets the same state of the machine (huge pages to
% spare, other work); calls marked in one_thread run with
% TRIPACK_NUM_THREADS=1, set outside the timed part.
function t = interleaved_medians (fs, repetitions, one_thread)
  if (nargin < 3)
    one_thread = false (size (fs));
  endif
  times = zeros (numel (fs), repetitions);
  for k = 1:repetitions
    for i = 1:numel (fs)
      if (one_thread(i))
        setenv ("TRIPACK_NUM_THREADS", "1");
      endif
      start = tic ();
      out = fs{i} ();
      times(i, k) = toc (start);
      clear out;
      if (one_thread(i))
        unsetenv ("TRIPACK_NUM_THREADS");
      endif
    endfor
  endfor
  t = median (times, 2).';
endfunction

% A table of the JSON report: its title, column names and rows.
function section = new_section (title, columns)
  section = struct ("title", title, "columns", {columns}, "rows", {{}});
endfunction

function section = add_row (section, varargin)
  section.rows{end + 1} = varargin;
endfunction

function M = unpack_idiom (v, n, cls)
  M = zeros (n, cls);
  M(triu (true (n))) = v;
  M = M + triu (M, 1).';
endfunction

printf ("%-6s %-6s %5s %8s %8s %8s %8s %8s %9s %9s %10s %13s\n", "call", "type", "order", ...
        "mex ms", "oct ms", "idiom ms", "mexfl ms", "octfl ms", "octfl4k ms", "oct/idiom", ...
        "oct/octfloor", "octfl/octfl4k");
width_named = new_section ("Width-named modules: MEX and Octave-native against the idiom and the floors", ...
                           {"call", "type", "order", "mex ms", "oct ms", "idiom ms", "mexfl ms", ...
                            "octfl ms", "octfl4k ms", "oct ÷ idiom", "oct ÷ octfloor", "octfl ÷ octfl4k"});
for c = 1:numel (classes)
  cls = classes{c};
  pack = packers.(cls);
  unpack = unpackers.(cls);
  for n = orders
    repetitions = max (9, round (2e7 / n^2));
    A = rand (n, cls);
    A = triu (A) + triu (A, 1).';
    v = pack{2} (A);
    calls = {"pack", @() pack{1} (A), @() pack{2} (A), @() A(triu (true (n))), ...
             @() host_floor (A, 1), @() native_floor (A, 1), @() native_floor (A, 1, 0);
             "unpack", @() unpack{1} (v), @() unpack{2} (v), @() unpack_idiom (v, n, cls), ...
             @() host_floor (v, 2), @() native_floor (v, 2), @() native_floor (v, 2, 0)};
    for r = 1:rows (calls)
      % The native calls apart from the slow ones (MEX, idiom): on a
      % virtual machine that hands freed memory back to its host, memory
      % freed during a slow call faults afresh, at the host, in the next.
      native = [2, 5, 6];
      slow = [1, 3, 4];
      t = zeros (1, 6);
      t(native) = interleaved_medians (calls(r, 1 + native), repetitions);
      t(slow) = interleaved_medians (calls(r, 1 + slow), repetitions);
      printf ("%-6s %-6s %5d %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %9.2f %10.2f %13.2f\n", ...
              calls{r, 1}, cls, n, 1e3 * t, t(2) / t(3), t(2) / t(5), t(5) / t(6));
      ms = num2cell (1e3 * t);
      width_named = add_row (width_named, calls{r, 1}, cls, n, ms{:}, t(2) / t(3), t(2) / t(5), t(5) / t(6));
    endfor
    clear A v;
  endfor
endfor
rmpath (mex_copies);
confirm_recursive_rmdir (false, "local");
rmdir (mex_copies, "s");

% The layout functions (Octave-native): each layout against the default one
% of the same call and size, the default against the native floor, and all
% threads against one (TRIPACK_NUM_THREADS=1).
layouts = {{}, {"lower"}, {"nodiag"}, {"lower", "nodiag"}, {"hermitian"}};
layout_names = {"upper", "lower", "nodiag", "lower,nodiag", "hermitian"};
printf ("\n%-6s %-14s %-6s %5s %8s %9s %12s %11s %11s\n", "call", "layout", "type", "order", "ms", ...
        "ms 1 thr", "/default", "/1 thread", "/octfloor");
general = new_section ("General functions (Octave-native): layouts, threads and the floor", ...
                       {"call", "layout", "type", "order", "ms", "ms 1 thread", "÷ default", ...
                        "÷ 1 thread", "÷ octfloor"});
for cls = {"single", "double", "int8", "complex"}
  for n = [2048, 4096, 8192]
    repetitions = max (9, round (2e7 / n^2));
    if (strcmp (cls{1}, "complex"))
      A = complex (rand (n), rand (n));
    else
      A = cast (100 * rand (n), cls{1});
    endif
    for direction = {"pack", "unpack"}
      default_time = NaN;
      for l = 1:numel (layouts)
        options = layouts{l};
        if (strcmp (direction{1}, "pack"))
          f = @() tripack (A, options{:});
          floor_call = @() native_floor (A, 1);
        else
          v = tripack (A, options{:});
          f = @() triunpack (v, options{:});
          floor_call = @() native_floor (v, 2);
        endif
        measures_floor = any (strcmp (cls{1}, {"single", "double"}));
        if (measures_floor)
          times = interleaved_medians ({f, f, floor_call}, repetitions, [false, true, false]);
          floor_ratio = times(1) / times(3);
        else
          times = interleaved_medians ({f, f}, repetitions, [false, true]);
          floor_ratio = NaN;
        endif
        t = times(1);
        t1 = times(2);
        if (l == 1)
          default_time = t;
        endif
        printf ("%-6s %-14s %-6s %5d %8.2f %9.2f %12.2f %11.2f %11.2f\n", direction{1}, layout_names{l}, ...
                cls{1}, n, 1e3 * t, 1e3 * t1, t / default_time, t / t1, floor_ratio);
        general = add_row (general, direction{1}, layout_names{l}, cls{1}, n, 1e3 * t, 1e3 * t1, ...
                           t / default_time, t / t1, floor_ratio);
      endfor
    endfor
    clear A v;
  endfor
endfor

write_bench_report ({width_named, general});
