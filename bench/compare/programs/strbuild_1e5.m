s = ""; for i = 1:100000; s = [s "x"]; end
printf("checksum %.16g\n", numel(s));
