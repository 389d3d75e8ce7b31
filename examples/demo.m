% Packs a symmetric covariance matrix and shows what the packed form saves.
n = 2000;
rand ("seed", 42);
X = single (rand (5 * n, n));
C = (X.' * X) / single (5 * n);       % an n-by-n symmetric covariance matrix
C = triu (C) + triu (C, 1).';         % exactly symmetric

v = tripack32 (C);
full_info = whos ("C");
packed_info = whos ("v");
printf ("covariance matrix: %d-by-%d single, %.1f MB\n", rows (C), columns (C), full_info.bytes / 1e6);
printf ("packed vector:     %d-by-%d single, %.1f MB (%.1f%% of the matrix)\n", ...
        rows (v), columns (v), packed_info.bytes / 1e6, 100 * packed_info.bytes / full_info.bytes);
printf ("same elements as C(triu(true(n))): %s\n", mat2str (isequal (v, C(triu (true (n))))));
