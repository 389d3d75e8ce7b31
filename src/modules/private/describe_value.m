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
  shape = size_text (x);
  text = sprintf ('%s %s %s array', article_for (size (x, 1)), shape, kind);
end
end

function article = article_for (number)
% "an 8-by-1", "an 11-by-2", "an 18000-by-1", "a 110-by-1": the article the
% first extent takes when read out.
digits = sprintf ('%d', number);
leading = str2double (digits(1:min (2, numel (digits))));
eleven_or_eighteen = numel (digits) >= 2 && any (leading == [11, 18]) && mod (numel (digits), 3) == 2;
if digits(1) == '8' || eleven_or_eighteen
  article = 'an';
else
  article = 'a';
end
end
