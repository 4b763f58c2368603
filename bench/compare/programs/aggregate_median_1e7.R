library(data.table)
i <- as.double(1:10000000); f <- i * 0.6180339887498949; f <- f - ((f + 6755399441055744) - 6755399441055744)
k <- floor((f + 0.5) * 1000); v <- i * 0.7548776662466927; v <- v - floor(v); m <- data.table(k = k, v = v)
a <- m[, median(v), by = k]
t <- sapply(1:5, function(q) { t0 <- proc.time()[["elapsed"]]; a <<- m[, median(v), by = k]; proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
a <- a[order(k)] # groups come in the order of their first row; the checksum weighs them in key order
cat("checksum", format(sum(a[["V1"]] * as.double(seq_len(nrow(a)))), digits = 16), "\n")
