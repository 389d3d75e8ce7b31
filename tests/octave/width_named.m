function modules = width_named (stem)
  % The listed compiled modules named STEM and a width (tripack32 and
  % tripack64 for "tripack"), one a row: a handle to the module and the
  % class of its width.
  names = listed_functions ();
  widths = regexp (names, ["^" stem "(\\d+)$"], "tokens", "once");
  kept = ! cellfun ("isempty", widths);
  handles = cellfun (@str2func, names(kept), "UniformOutput", false);
  classes = cellfun (@class_of_width, [widths{kept}], "UniformOutput", false);
  modules = [handles; classes].';
endfunction

function cls = class_of_width (width)
  switch (width)
    case "32"
      cls = "single";
    case "64"
      cls = "double";
    otherwise
      error ("width_named: expected a width of 32 or 64, got %s", width);
  endswitch
endfunction
