function v = check_indices (name, x, label)
% X as a double array; refuses anything but real positive integers.
if ~(isnumeric (x) && isreal (x))
  error ([name ':invalidIndex'], ...
         '%s: expected %s to hold real positive integers, got %s.', ...
         name, label, describe_value (x));
end
v = full (double (x));
e = find (~(v >= 1 & isfinite (v) & v == fix (v)), 1);
if ~isempty (e)
  error ([name ':invalidIndex'], ...
         '%s: expected %s to hold real positive integers, got %s at element %d.', ...
         name, label, number_text (v(e)), e);
end
end
