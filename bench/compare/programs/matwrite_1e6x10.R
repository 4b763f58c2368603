f <- function(v) v - ((v + 6755399441055744) - 6755399441055744)
i <- as.double(1:1000000); x <- f(outer(i, as.double(1:10)) * 0.6180339887498949); y <- f(drop(x %*% as.double(1:10)) + i * 0.4142135623730950)
# A new file each time, as torvex's save of a new file (no sync), its removal timed with it as on
# every side; each round repeats the write until it takes at least 0.3 s.
writeBin(as.vector(x), "x.bin")
once <- function() { unlink("x.bin"); writeBin(as.vector(x), "x.bin") }
round <- function(reps) { t0 <- proc.time()[["elapsed"]]; for (q in seq_len(reps)) once(); proc.time()[["elapsed"]] - t0 }
reps <- 1; while (round(reps) < 0.3) reps <- reps * 2
t <- sapply(1:7, function(k) round(reps) / reps)
cat("seconds", median(t), "\n")
cat("checksum", format(sum(x), digits = 16), "\n")
