function status = run_test_file (file)
  % Runs the %! blocks of FILE and returns 0 only when at least one ran and
  % every one passed; Octave's test() itself reports and returns counts only.
  [passed, total] = test (file, "quiet", stdout);
  printf ("%s: %d of %d tests passed\n", file, passed, total);
  status = double (total == 0 || passed < total);
endfunction
