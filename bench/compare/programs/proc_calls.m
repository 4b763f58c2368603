1;
function r = f(x)
  r = x + 1;
end
s = 0; for i = 1:1000000; s = f(s); end
printf("checksum %.16g\n", s);
