function status = check_build_mex (root)
  % Builds every module with build_mex from the tree at ROOT into a
  % temporary folder, uses them, checks that the plain functions pass their
  % tests there, with the private functions they share, and that a failing
  % compiler makes build_mex raise instead of going on. Returns 0 when all is
  % well.
  folder = tempname ();
  cleanup = onCleanup (@() remove_folder (folder));
  addpath (root);
  build_mex (folder);
  addpath (folder);
  failures = 0;
  [gateways, m_functions] = listed_functions ();
  for name = gateways
    where = which (name{1});
    ok = strncmp (where, folder, numel (folder)) && exist (fullfile (folder, [name{1} ".m"]), "file") == 2;
    printf ("%s: %s built as %s\n", verdict (ok), name{1}, where);
    failures += ! ok;
  endfor
  for name = m_functions
    where = which (name{1});
    [passed, total] = test (where, "quiet", stdout);
    ok = strncmp (where, folder, numel (folder)) && total > 0 && passed == total;
    printf ("%s: %s copied as %s, %d of %d tests passed\n", verdict (ok), name{1}, where, passed, total);
    failures += ! ok;
  endfor
  A = magic (4); A = A + A.';
  ok = isequal (triunpack64 (tripack64 (A)), A) && isequal (triunpack32 (tripack32 (single (A))), single (A));
  printf ("%s: round trips\n", verdict (ok));
  failures += ! ok;
  rmpath (folder);

  % A compiler that fails must stop the build with its identifier.
  previous = getenv ("CXX");
  setenv ("CXX", "false");
  try
    build_mex (tempname ());
    raised = "";
  catch failure
    raised = failure.identifier;
  end_try_catch
  setenv ("CXX", previous);
  ok = strcmp (raised, "build_mex:failed");
  printf ("%s: a failing compiler raises build_mex:failed (raised '%s')\n", verdict (ok), raised);
  failures += ! ok;
  status = double (failures > 0);
endfunction

function text = verdict (ok)
  verdicts = {"FAILED", "ok"};
  text = verdicts{ok + 1};
endfunction

function remove_folder (folder)
  if (exist (folder, "dir"))
    confirm_recursive_rmdir (false, "local");
    rmdir (folder, "s");
  endif
endfunction
