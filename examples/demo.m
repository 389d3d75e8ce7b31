% Packs a symmetric covariance matrix, shows what the packed form saves, and
% unpacks it again. Runs in MATLAB and in GNU Octave (7 or later, for rng).
n = 2000;
rng (42);
X = single (rand (5 * n, n));
C = (X.' * X) / single (5 * n);       % an n-by-n covariance matrix
C = triu (C) + triu (C, 1).';         % exactly symmetric

v = tripack32 (C);
full_info = whos ('C');
packed_info = whos ('v');
fprintf ('covariance matrix: %d-by-%d single, %.1f MB\n', size (C, 1), size (C, 2), ...
         full_info.bytes / 1e6);
fprintf ('packed vector:     %d-by-%d single, %.1f MB, saving %.1f MB (%.1f%%)\n', ...
         size (v, 1), size (v, 2), packed_info.bytes / 1e6, ...
         (full_info.bytes - packed_info.bytes) / 1e6, ...
         100 * (1 - packed_info.bytes / full_info.bytes));
fprintf ('packed order is C(triu(true(n))):  %s\n', mat2str (isequal (v, C(triu (true (n))))));

B = triunpack32 (v);
fprintf ('unpacked again:    %d-by-%d single, bit for bit equal to C: %s\n', ...
         size (B, 1), size (B, 2), ...
         mat2str (isequal (typecast (B(:), 'uint32'), typecast (C(:), 'uint32'))));

% Double packed vectors come from the caller, in the same order.
w = double (v);
fprintf ('triunpack64 of the double packed vector equals double(C): %s\n', ...
         mat2str (isequal (triunpack64 (w), double (C))));
