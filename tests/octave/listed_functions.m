function [gateways, m_functions] = listed_functions ()
  % The compiled modules and the plain functions that functions.txt lists,
  % in its order, as tests/CMakeLists.txt passes them to each test:
  % separated by spaces in TRIPACK_GATEWAYS and TRIPACK_M_FUNCTIONS.
  gateways = words_of ("TRIPACK_GATEWAYS");
  m_functions = words_of ("TRIPACK_M_FUNCTIONS");
endfunction

function words = words_of (variable)
  text = strtrim (getenv (variable));
  if (isempty (text))
    error ("listed_functions: expected %s to list functions, as ctest sets it", variable);
  endif
  words = strsplit (text, " ");
endfunction
