function bits = bits_of (x)
  % The bit patterns of a single or double array, as a column of uint32 or
  % uint64, so that tests compare NaN payloads and signed zeros too.
  if (isa (x, "single"))
    bits = typecast (x(:), "uint32");
  else
    bits = typecast (x(:), "uint64");
  endif
endfunction
