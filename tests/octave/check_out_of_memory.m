function status = check_out_of_memory ()
  % Run with an address-space limit that holds a 1.8 GB packed vector but not
  % its 3.6 GB unpacked matrix: the Octave-native modules must refuse with
  % <module>:outOfMemory; a MEX module in Octave gets Octave's own
  % allocation error, which has no identifier. Either way the call fails
  % cleanly and the session goes on. Returns 0 when it does.
  v = zeros (30000 * 30001 / 2, 1, "single");
  ok = refuses_for_want_of_memory (@triunpack32, "triunpack32", v) ...
       && refuses_for_want_of_memory (@triunpack, "triunpack", v);
  ok = ok && isequal (triunpack32 (single ([1; 2; 3])), single ([1 2; 2 3])) ...
       && isequal (triunpack (single ([1; 2; 3])), single ([1 2; 2 3]));
  status = double (! ok);
endfunction

function ok = refuses_for_want_of_memory (unpack, name, v)
  [~, ~, ext] = fileparts (which (name));
  try
    A = unpack (v);
    printf ("FAILED: %s created a 30000-by-30000 output under the limit\n", name);
    ok = false;
    return;
  catch failure
    printf ("%s raised <%s>: %s\n", name, failure.identifier, failure.message);
  end_try_catch
  if (strcmp (ext, ".oct"))
    ok = strcmp (failure.identifier, [name ":outOfMemory"]);
  else
    ok = ! isempty (strfind (failure.message, "failed to allocate"));
  endif
endfunction
