x = 0.5 * ones(2000); y = x * x;
t = zeros(7, 1); for k = 1:7; tic; for j = 1:3; y = x * x; end; t(k) = toc / 3; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", sum(y(:)));
