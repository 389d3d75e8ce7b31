function status = check_no_leak (name)
  % Calls module NAME over each of its success and refusal paths (real and
  % complex input, each refusal, one output and two) and returns 0 when the
  % resident size of the process stays flat on every path. Each path runs
  % on its own, so that a leak in any one of them shows in full: every path
  % is warmed up first, as Octave's own error handling grows for a while
  % before it settles, then each is called again in windows. The windows
  % after the first must together grow by less than 32 KiB: a leak of one
  % small block a call on one path (32 bytes of heap) grows them by twice
  % that or more, once it has used up the heap's free space, while Octave's
  % own growth, after the warm-up, comes in the first window or not at all.
  module = str2func (name);
  if (strncmp (name, "tripack", 7))
    good = magic (4);
    short = ones (3, 2);
  elseif (any (strcmp (name, {"trichol", "trisolve", "trilogdet", "triinv"})))
    % A positive definite matrix, packed, so that the computation runs.
    full = 4 * eye (4) + ones (4);
    good = full(triu (true (4)));
    short = (1:9).';
    if (strcmp (name, "trisolve"))
      module = @(v) trisolve (v, ones (4, 2));
    endif
  else
    good = (1:10).';
    short = (1:9).';
  endif
  if (strcmp (name(end-1:end), "32"))
    cast = @single;
  else
    cast = @double;
  endif
  good = cast (good);
  inputs = {good, complex(good, 1), cast(short), int8(good), sparse(double(good) > 2), {good}};
  [warm_up, window, windows, limit_kib] = deal (2048, 1536, 5, 32);
  resident_kib ();  % loads what the measurement itself uses
  for k = 1:numel (inputs)
    for outputs = 1:2
      call_repeatedly (module, inputs{k}, outputs, warm_up);
    endfor
  endfor
  failures = 0;
  for k = 1:numel (inputs)
    for outputs = 1:2
      call_repeatedly (module, inputs{k}, outputs, warm_up / 4);
      growth = zeros (1, windows);
      for w = 1:windows
        before = resident_kib ();
        call_repeatedly (module, inputs{k}, outputs, window);
        growth(w) = resident_kib () - before;
      endfor
      failed = sum (growth(2:end)) >= limit_kib;
      printf ("%s: input %d of %d, %d output(s): resident size grew by %s KiB over windows of %d calls%s\n",
              name, k, numel (inputs), outputs, sprintf ("%d ", growth), window,
              {"", " (a leak)"}{failed + 1});
      failures += failed;
    endfor
  endfor
  status = double (failures > 0);
endfunction

function call_repeatedly (module, input, outputs, calls)
  for k = 1:calls
    try
      if (outputs == 2)
        [a, b] = module (input);
      else
        a = module (input);
      endif
    catch
    end_try_catch
  endfor
endfunction

function kib = resident_kib ()
  status = fileread ("/proc/self/status");
  kib = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
endfunction
