function status = check_no_leak (name)
  % Calls module NAME 200,000 times over its success and refusal paths (real
  % and complex input, each refusal) and returns 0 when the resident size of
  % the process stays flat: under 1 MiB of growth, where a leak of 6 bytes a
  % call would show. Each path is first warmed up on its own, as Octave's
  % own error handling grows for a while before it settles.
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
  for k = 1:numel (inputs)
    call_repeatedly (module, inputs(k), 20000);
  endfor
  calls = 200000;
  before = resident_kib ();
  call_repeatedly (module, inputs, calls);
  growth = resident_kib () - before;
  printf ("%s: resident size grew by %d KiB over %d calls\n", name, growth, calls);
  status = double (growth >= 1024);
endfunction

% Every seventh call asks for two outputs, which is refused.
function call_repeatedly (module, inputs, calls)
  for k = 1:calls
    input = inputs{mod (k, numel (inputs)) + 1};
    try
      if (mod (k, 7) == 0)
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
