function [lower_side, nodiag] = parse_layout_options (name, options)
% The layout the options name; refuses unknown, repeated and conflicting ones.
lower_side = false;
nodiag = false;
seen = {};
for f = 1:numel (options)
  option = options{f};
  if (ischar (option) && isrow (option)) || (isstring (option) && isscalar (option))
    key = lower (char (option));
  else
    key = '';
  end
  if ~any (strcmp (key, {'upper', 'lower', 'nodiag', 'hermitian'}))
    error ([name ':unknownOption'], ...
           '%s: expected an option ("upper", "lower", "nodiag" or "hermitian"), got %s.', ...
           name, describe_value (option));
  end
  if any (strcmp (key, seen))
    error ([name ':repeatedOption'], ...
           '%s: expected each option at most once, got "%s" twice.', name, key);
  end
  if (strcmp (key, 'upper') && any (strcmp ('lower', seen))) ...
     || (strcmp (key, 'lower') && any (strcmp ('upper', seen)))
    error ([name ':conflictingOptions'], ...
           '%s: expected "upper" or "lower", got both.', name);
  end
  seen{end + 1} = key; %#ok<AGROW>
  lower_side = lower_side || strcmp (key, 'lower');
  nodiag = nodiag || strcmp (key, 'nodiag');
end
end
