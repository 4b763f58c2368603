% FFTW's threads: every processor the run is bound to. Octave's FFT is not scaled: the checksum
% divides by the length, as the other systems' forward transform does.
fftw("threads", nproc());
i = (0:1048575)'; x = i * 0.6180339887498949; x = x - ((x + 6755399441055744) - 6755399441055744);
y = i * 0.4142135623730950; y = y - ((y + 6755399441055744) - 6755399441055744); z = x + y * 1i;
f = fft(x);
% reps calls a round, doubled until a round takes at least 0.3 s
reps = 1; while true; tic; for j = 1:reps; f = fft(x); end; if toc >= 0.3; break; end; reps = reps * 2; end
t = zeros(7, 1); for q = 1:7; tic; for j = 1:reps; f = fft(x); end; t(q) = toc / reps; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", sum(abs(f(1:end / 2 + 1))) / numel(f));
