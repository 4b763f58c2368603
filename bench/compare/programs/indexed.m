x = (1:1000000)'; y = zeros(1000000, 1);
reps = 1; while true; tic; for k = 1:reps; for i = 1:1000000; y(i) = x(i); end end; el = toc; if el >= 0.3; break; end; reps = reps * 2; end
printf("seconds %.9g\n", el / reps);
printf("checksum %.16g\n", sum(y));
