% Each module is found as its compiled module of the binding under test
% (TRIPACK_BINDING: mex or oct), with its help text; the help file alone
% raises notBuilt for any call.

%!shared modules
%! modules = {"tripack32", "Pack a single-precision";
%!            "tripack64", "Pack a double-precision";
%!            "triunpack32", "Unpack a single-precision";
%!            "triunpack64", "Unpack a double-precision";
%!            "tripack", "Pack one triangle of symmetric matrices";
%!            "triunpack", "Unpack packed vectors, of any class"};

%!test
%! for k = 1:rows (modules)
%!   [name, h1] = modules{k, :};
%!   text = evalc (sprintf ("help %s", name));
%!   assert (! isempty (strfind (text, h1)), name);
%!   assert (! isempty (strfind (text, "See also")), name);
%!   assert (! isempty (strfind (text, [name ":"])), name);
%!   [~, ~, ext] = fileparts (which (name));
%!   assert (ext, ["." getenv("TRIPACK_BINDING")]);
%! endfor

%!test
%! found = evalc ("lookfor packed");
%! for k = 1:rows (modules)
%!   assert (! isempty (regexp (found, ["\\<" modules{k, 1} "\\>"], "once")), modules{k, 1});
%! endfor

%!test
%! folder = tempname ();
%! mkdir (folder);
%! unwind_protect
%!   for k = 1:rows (modules)
%!     name = modules{k, 1};
%!     copyfile (which ([name ".m"]), folder);
%!   endfor
%!   addpath (folder);
%!   for k = 1:rows (modules)
%!     name = modules{k, 1};
%!     try
%!       feval (name, single (1));
%!       error ("%s ran with only its help file", name);
%!     catch failure
%!       assert (failure.identifier, [name ":notBuilt"]);
%!     end_try_catch
%!   endfor
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect
