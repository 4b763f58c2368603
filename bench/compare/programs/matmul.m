x = 0.5 * ones(2000); y = x * x;
