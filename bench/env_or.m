% The value of environment variable NAME, or DEFAULT where it is unset or
% empty.
function value = env_or (name, default)
  value = getenv (name);
  if (isempty (value))
    value = default;
  endif
endfunction
