function write_bench_report (sections)
% Writes the tables of a whole-call benchmark, with when and where it ran,
% as JSON to the file TRIPACK_BENCH_JSON names, when it names one, for
% bench/tables.py --calls.
  report_file = getenv ("TRIPACK_BENCH_JSON");
  if (isempty (report_file))
    return;
  endif
  [~, host] = system ("uname -n");
  context = struct ("date", datestr (now (), "yyyy-mm-ddTHH:MM:SS"), "host_name", strtrim (host), ...
                    "num_cpus", nproc (), "octave_version", OCTAVE_VERSION ());
  report = struct ("context", context, "sections", {sections});
  handle = fopen (report_file, "w");
  fputs (handle, jsonencode (report));
  fclose (handle);
endfunction
