function [n, T] = check_order (name, n, nodiag)
% The order as a double and its packed length; refuses a bad or too large one.
if ~(isnumeric (n) && isreal (n) && isscalar (n)) ...
   || ~(double (n) >= 0 && isfinite (double (n)) && double (n) == fix (double (n)))
  error ([name ':invalidOrder'], ...
         '%s: expected the order N to be a real nonnegative integer scalar, got %s.', ...
         name, describe_value (n));
end
n = full (double (n));
if nodiag
  T = tri (n - 1);
else
  T = tri (n);
end
if n == 0
  T = 0;
end
if T > flintmax
  error ([name ':orderTooLarge'], ...
         '%s: expected an order whose packed length is at most flintmax (%s), got N = %s, too large: its packed length exceeds flintmax.', ...
         name, number_text (flintmax), number_text (n));
end
end
