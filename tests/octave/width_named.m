function modules = width_named (stem)
  % The listed compiled modules named STEM and a width whose class is known
  % here (tripack32 and tripack64 for "tripack"), one a row: a handle to the
  % module and the class of its width.
  widths = {"32", "single"; "64", "double"};
  names = strcat (stem, widths(:, 1));
  listed = ismember (names, listed_functions ());
  modules = [cellfun(@str2func, names(listed), "UniformOutput", false), widths(listed, 2)];
endfunction
