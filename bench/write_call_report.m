% Writes the tables SECTIONS of a whole-call benchmark as JSON, with the
% machine and the date, to the file TRIPACK_BENCH_JSON names, when it names
% one (bench/tables.py --calls renders it).
function write_call_report (sections)
  report_file = getenv ("TRIPACK_BENCH_JSON");
  if (isempty (report_file))
    return;
  endif
  [~, host] = system ("uname -n");
  context = struct ("date", datestr (now (), "yyyy-mm-ddTHH:MM:SS"), "host_name", strtrim (host), ...
                    "num_cpus", nproc (), "octave_version", OCTAVE_VERSION ());
  handle = fopen (report_file, "w");
  fputs (handle, jsonencode (struct ("context", context, "sections", {sections})));
  fclose (handle);
endfunction
