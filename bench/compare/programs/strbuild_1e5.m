s = ""; for i = 1:100000; s = [s "x"]; end
t = zeros(3, 1); for k = 1:3; tic; s = ""; for i = 1:100000; s = [s "x"]; end; t(k) = toc; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", numel(s));
