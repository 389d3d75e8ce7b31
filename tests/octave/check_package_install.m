function status = check_package_install (tarball)
  % Installs the package TARBALL into a temporary prefix, loads it, and checks
  % that every module runs as its Octave-native .oct with its help text, and
  % that pkg test runs the tests of every function where it is installed
  % (the refusal tests beside each module's help text, and each plain
  % function's with the private functions it shares), all passing. Returns
  % 0 when all is well.
  % Lists and prefix point into the temporary folder, so no package list of
  % the user (or of the system, when run as root) is touched.
  root = tempname ();
  mkdir (root);
  cleanup = onCleanup (@() remove_folder (root));
  pkg ("prefix", fullfile (root, "share"), fullfile (root, "arch"));
  pkg ("local_list", fullfile (root, "octave_packages"));
  pkg ("global_list", fullfile (root, "octave_packages_global"));
  pkg ("install", "-local", tarball);
  pkg ("load", "tripack");

  [modules, helpers] = listed_functions ();
  failures = 0;
  for k = 1:numel (modules)
    name = modules{k};
    where = which (name);
    [~, ~, ext] = fileparts (where);
    failures += report (strcmp (ext, ".oct") && strncmp (where, root, numel (root)),
                        "%s runs as %s", name, where);
    failures += report (strncmp (which ([name ".m"]), root, numel (root)),
                        "%s has its help file on the path", name);
    text = evalc (sprintf ("help %s", name));
    failures += report (! isempty (strfind (text, "See also")), "help %s shows its text", name);
  endfor
  for k = 1:numel (helpers)
    failures += report (strncmp (which (helpers{k}), root, numel (root)), "%s is installed", helpers{k});
  endfor
  log = evalc ("pkg ('test', 'tripack')");
  passed = regexp (log, 'PASS\s+(\d+)', "tokens", "once");
  failures += report (! isempty (regexp (log, 'FAIL\s+0\>', "once")) && ! isempty (passed)
                      && str2double (passed{1}) > 0, "pkg test tripack passes");
  for name = [modules, helpers]
    failures += report_tests (log, name{1});
  endfor
  A = magic (5); A = A + A.';
  failures += report (isequal (triunpack (tripack (int16 (A), "lower"), "lower"), int16 (A)),
                      "int16 lower round trip");
  failures += report (isequal (triunpack64 (tripack64 (A)), A), "double round trip");
  failures += report (isequal (triunpack32 (tripack32 (single (A))), single (A)),
                      "single round trip");

  pkg ("unload", "tripack");
  pkg ("uninstall", "-local", "tripack");
  status = double (failures > 0);
endfunction

function failed = report (ok, varargin)
  verdicts = {"FAILED", "ok"};
  printf ("%s: %s\n", verdicts{ok + 1}, sprintf (varargin{:}));
  failed = ! ok;
endfunction

% pkg test prints a line for each file it tests, its path cut short at the
% front, then "pass P/N".
function failed = report_tests (log, name)
  counts = str2double (regexp (log, ['/' name '\.m \.* pass\s+(\d+)/(\d+)'], "tokens", "once"));
  if (numel (counts) == 2)
    failed = report (counts(2) > 0 && counts(1) == counts(2), "%s: %d of %d package tests passed",
                     name, counts(1), counts(2));
  else
    failed = report (false, "%s: pkg test ran its tests", name);
  endif
endfunction

function remove_folder (folder)
  confirm_recursive_rmdir (false, "local");
  rmdir (folder, "s");
endfunction
