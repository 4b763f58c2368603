k <- as.double(1:500000); m <- data.frame(a = c(k, k)); m$b <- m$a %% 7
if (requireNamespace("data.table", quietly = TRUE)) m <- data.table::as.data.table(m)
u <- !duplicated(m)
t <- sapply(1:7, function(q) { t0 <- proc.time()[["elapsed"]]; u <<- !duplicated(m); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(u), digits = 16), "\n")
cat("threads", if (requireNamespace("data.table", quietly = TRUE)) data.table::getDTthreads() else 1, "\n")
