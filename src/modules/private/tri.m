function t = tri (m)
% m*(m+1)/2, exact in double while the result is at most 2^53: the product
% is an even integer below 2^54, which double holds exactly.
t = m .* (m + 1) / 2;
end
