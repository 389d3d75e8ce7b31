% Each module is found as its compiled .mex, with its help text beside it.

%!test
%! modules = {"tripack32", "Pack the upper triangle";
%!            "tripack64", "Pack the upper triangle";
%!            "triunpack32", "Unpack a single-precision";
%!            "triunpack64", "Unpack a double-precision"};
%! for k = 1:rows (modules)
%!   [name, h1] = modules{k, :};
%!   text = evalc (sprintf ("help %s", name));
%!   assert (! isempty (strfind (text, h1)), name);
%!   assert (! isempty (strfind (text, "See also")), name);
%!   assert (! isempty (strfind (text, [name ":"])), name);
%!   [~, ~, ext] = fileparts (which (name));
%!   assert (ext, ".mex");
%! endfor
