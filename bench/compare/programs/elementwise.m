x = 0.5 * ones(4000); y = 0.5 * x; z = x + 1.75;
reps = 1; while true; tic; for k = 1:reps; w = x .* y + z; end; el = toc; if el >= 0.2; break; end; reps = reps * 2; end
printf("seconds %.9g\n", el / reps);
printf("checksum %.16g\n", sum(w(:)));
