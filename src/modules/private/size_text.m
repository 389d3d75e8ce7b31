function text = size_text (x)
% '2-by-3' for a 2-by-3 array.
text = sprintf ('%d-by-', size (x));
text = text(1:end - 4);
end
