% + and .* of two random 100000 x 100000 sparse matrices of about 10^6 stored entries each (10 uniformly
% drawn columns a row, values in (0, 1)), as BM_RandomAdd and BM_RandomMul of sparse_elementwise_bench build
% them. Prints the mean milliseconds of one operation for each: "add MS" and "mul MS".
N = 100000; k = 10; reps = 10;
rand("seed", 1);
r = repelem((1:N)', k);
A = sparse(r, randi(N, N * k, 1), rand(N * k, 1), N, N);
B = sparse(r, randi(N, N * k, 1), rand(N * k, 1), N, N);
C = A + B; tic; for i = 1:reps; C = A + B; end; printf("add %.3f\n", toc / reps * 1000);
C = A .* B; tic; for i = 1:reps; C = A .* B; end; printf("mul %.3f\n", toc / reps * 1000);
