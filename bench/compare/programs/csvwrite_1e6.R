# data.table's fwrite where installed (its thread count follows OMP_NUM_THREADS), else write.csv.
i <- as.double(1:1000000)
m <- data.frame(a = i, b = i / 7, c = i %% 13, d = i * 0.001, e = sin(i) * 500, f = (i * 7919) %% 100000, g = i * 1e-9)
wr <- if (requireNamespace("data.table", quietly = TRUE)) function() data.table::fwrite(m, "csvwrite_1e6.csv") else function() write.csv(m, "csvwrite_1e6.csv", row.names = FALSE)
wr()
t <- sapply(1:5, function(k) { t0 <- proc.time()[["elapsed"]]; wr(); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
x <- read.csv("csvwrite_1e6.csv")
cat("checksum", format(sum(as.matrix(x)), digits = 16), "\n")
