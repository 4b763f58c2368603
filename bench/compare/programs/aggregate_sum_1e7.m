% The keys are the integers 0..1000: one more is each row's subscript, so no key is searched for.
i = (1:10000000)'; f = i * 0.6180339887498949; f = f - ((f + 6755399441055744) - 6755399441055744);
k = floor((f + 0.5) * 1000); v = i * 0.7548776662466927; v = v - floor(v);
a = accumarray(k + 1, v);
% reps calls a round, doubled until a round takes at least 0.3 s
reps = 1; while true; tic; for j = 1:reps; a = accumarray(k + 1, v); end; if toc >= 0.3; break; end; reps = reps * 2; end
t = zeros(5, 1); for q = 1:5; tic; for j = 1:reps; a = accumarray(k + 1, v); end; t(q) = toc / reps; end
printf("seconds %.9g\n", median(t));
printf("checksum %.16g\n", sum(a .* (1:numel(a))'));
