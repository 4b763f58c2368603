s = ""; for i = 1:100000; s = [s "x"]; end
