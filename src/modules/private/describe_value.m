function text = describe_value (x)
% What came, for an error message: text in double quotes, a real number as
% its value, anything else as an array.
if (ischar (x) && isrow (x)) || (isstring (x) && isscalar (x))
  text = sprintf ('"%s"', char (x));
elseif isnumeric (x) && isreal (x) && isscalar (x)
  text = sprintf ('the %s %s', class (x), number_text (x));
else
  kind = class (x);
  if isnumeric (x) && ~isreal (x)
    kind = ['complex ' kind];
  end
  text = sprintf ('a %s %s array', size_text (x), kind);
end
end
