f <- function(v) v - ((v + 6755399441055744) - 6755399441055744)
i <- as.double(1:1000000); x <- f(outer(i, as.double(1:10)) * 0.6180339887498949); y <- f(drop(x %*% as.double(1:10)) + i * 0.4142135623730950)
# A new file each time, as torvex's save of a new file (no sync).
writeBin(as.vector(x), "x.bin")
t <- sapply(1:7, function(k) { unlink("x.bin"); t0 <- proc.time()[["elapsed"]]; writeBin(as.vector(x), "x.bin"); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(x), digits = 16), "\n")
