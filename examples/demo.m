% Packs a symmetric covariance matrix, shows what the packed form saves, and
% unpacks it again.
n = 2000;
rand ("seed", 42);
X = single (rand (5 * n, n));
C = (X.' * X) / single (5 * n);       % an n-by-n covariance matrix
C = triu (C) + triu (C, 1).';         % exactly symmetric

v = tripack32 (C);
full_info = whos ("C");
packed_info = whos ("v");
printf ("covariance matrix: %d-by-%d single, %.1f MB\n", rows (C), columns (C), full_info.bytes / 1e6);
printf ("packed vector:     %d-by-%d single, %.1f MB, saving %.1f MB (%.1f%%)\n", ...
        rows (v), columns (v), packed_info.bytes / 1e6, ...
        (full_info.bytes - packed_info.bytes) / 1e6, ...
        100 * (1 - packed_info.bytes / full_info.bytes));
printf ("packed order is C(triu(true(n))):  %s\n", mat2str (isequal (v, C(triu (true (n))))));

B = triunpack32 (v);
printf ("unpacked again:    %d-by-%d single, bit for bit equal to C: %s\n", rows (B), columns (B), ...
        mat2str (isequal (typecast (B(:), "uint32"), typecast (C(:), "uint32"))));

% Double packed vectors come from the caller, in the same order.
w = double (v);
printf ("triunpack64 of the double packed vector equals double(C): %s\n", ...
        mat2str (isequal (triunpack64 (w), double (C))));
