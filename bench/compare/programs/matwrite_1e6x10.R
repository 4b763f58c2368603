f <- function(v) v - ((v + 6755399441055744) - 6755399441055744)
i <- as.double(1:1000000); x <- f(outer(i, as.double(1:10)) * 0.6180339887498949); y <- f(drop(x %*% as.double(1:10)) + i * 0.4142135623730950)
reps <- 1
repeat { t0 <- proc.time()[["elapsed"]]; for (k in 1:reps) { writeBin(as.vector(x), "x.bin") }; el <- proc.time()[["elapsed"]] - t0; if (el >= 0.2) break; reps <- reps * 2 }
cat("seconds", el / reps, "\n")
cat("checksum", format(sum(x), digits = 16), "\n")
