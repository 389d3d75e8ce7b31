function status = check_out_of_memory ()
  % Run with an address-space limit that holds a 1.8 GB packed vector but not
  % its 3.6 GB unpacked matrix: the Octave-native module must refuse with
  % triunpack32:outOfMemory; a MEX module in Octave gets Octave's own
  % allocation error, which has no identifier. Either way the call fails
  % cleanly and the session goes on. Returns 0 when it does.
  v = zeros (30000 * 30001 / 2, 1, "single");
  [~, ~, ext] = fileparts (which ("triunpack32"));
  try
    A = triunpack32 (v);
    printf ("FAILED: a 30000-by-30000 output was created under the limit\n");
    status = 1;
    return;
  catch failure
    printf ("raised <%s>: %s\n", failure.identifier, failure.message);
  end_try_catch
  if (strcmp (ext, ".oct"))
    ok = strcmp (failure.identifier, "triunpack32:outOfMemory");
  else
    ok = ! isempty (strfind (failure.message, "failed to allocate"));
  endif
  ok = ok && isequal (triunpack32 (single ([1; 2; 3])), single ([1 2; 2 3]));
  status = double (! ok);
endfunction
