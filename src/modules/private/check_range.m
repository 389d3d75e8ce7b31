function check_range (name, v, label, last, what)
% Refuses an element of V above LAST.
e = find (v > last, 1);
if ~isempty (e)
  error ([name ':outOfRange'], ...
         '%s: expected %s to lie in 1..%s (%s), got %s at element %d.', ...
         name, label, number_text (last), what, number_text (v(e)), e);
end
end
