% Each module is found as its compiled module of the binding under test
% (TRIPACK_BINDING: mex or oct), with its help text; the help file alone
% raises notBuilt for any call.

%!function h1 = h1_line (name)
%!  ## The first line of NAME's help text, after the name in capitals, from
%!  ## the help file beside the module.
%!  text = fileread (which ([name ".m"]));
%!  h1 = regexp (text, ["^%" upper(name) " ([^\n]+)"], "tokens", "once", "lineanchors"){1};
%!endfunction

%!shared modules
%! modules = listed_functions ().';

%!test
%! for k = 1:rows (modules)
%!   name = modules{k};
%!   text = evalc (sprintf ("help %s", name));
%!   assert (! isempty (strfind (text, h1_line (name))), name);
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
