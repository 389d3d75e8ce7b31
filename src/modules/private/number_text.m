function text = number_text (x)
% A number as it reads best: integers in full, others in %g.
x = double (x);
if x == fix (x) && abs (x) < 2^63
  text = sprintf ('%.0f', x);
else
  text = sprintf ('%g', x);
end
end
