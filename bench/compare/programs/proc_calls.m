1;
function r = f(x)
  r = x + 1;
end
s = 0; for i = 1:1000000; s = f(s); end
t = zeros(5, 1); for k = 1:5; tic; s = 0; for i = 1:1000000; s = f(s); end; t(k) = toc; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", s);
