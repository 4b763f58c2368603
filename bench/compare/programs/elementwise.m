x = 0.5 * ones(4000); y = 0.5 * x; z = x + 1.75; w = x .* y + z;
t = zeros(7, 1); for k = 1:7; tic; for j = 1:5; w = x .* y + z; end; t(k) = toc / 5; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", sum(w(:)));
