# data.table's fread where installed (its thread count follows OMP_NUM_THREADS), else read.csv.
rd <- if (requireNamespace("data.table", quietly = TRUE)) function(f) data.table::fread(f) else function(f) read.csv(f)
x <- rd("csvids_1e6.csv")
t <- sapply(1:5, function(i) { t0 <- proc.time()[["elapsed"]]; x <<- rd("csvids_1e6.csv"); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(as.numeric(x$a)) + sum(as.numeric(x$e)), digits = 16), "\n")
cat("threads", if (requireNamespace("data.table", quietly = TRUE)) data.table::getDTthreads() else 1, "\n")
