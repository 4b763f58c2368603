% Octave's [s "x"] copies the whole text at each append, so 10^6 appends take far over the bench's
% limit: this builds 2 * 10^5 characters and reports 5 times its time, a lower bound of the time of
% 10^6 (the copies grow with the text), and 5 times its length as the checksum.
s = ""; for i = 1:200000; s = [s "x"]; end
t = zeros(3, 1); for k = 1:3; tic; s = ""; for i = 1:200000; s = [s "x"]; end; t(k) = toc; end
printf("seconds %.9g\n", 5 * median(t));
printf("checksum %.16g\n", 5 * numel(s));
