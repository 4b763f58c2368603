k <- as.double(1:500000); m <- data.frame(a = c(k, k)); m$b <- m$a %% 7
if (requireNamespace("data.table", quietly = TRUE)) m <- data.table::as.data.table(m)
u <- !duplicated(m)
cat("checksum", format(sum(u), digits = 16), "\n")
cat("threads", if (requireNamespace("data.table", quietly = TRUE)) data.table::getDTthreads() else 1, "\n")
