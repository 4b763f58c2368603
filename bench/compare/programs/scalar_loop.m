s = 0; for i = 1:10000000; s = s + i*0.5; end
t = zeros(5, 1); for k = 1:5; tic; s = 0; for i = 1:10000000; s = s + i*0.5; end; t(k) = toc; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", s);
