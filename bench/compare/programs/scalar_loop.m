s = 0; for i = 1:10000000; s = s + i*0.5; end
printf("checksum %.16g\n", s);
