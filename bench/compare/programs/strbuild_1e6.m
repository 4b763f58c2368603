s = ""; for i = 1:1000000; s = [s "x"]; end
printf("checksum %.16g\n", numel(s));
