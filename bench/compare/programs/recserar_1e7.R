i <- as.double(1:10000000); x <- i * 0.6180339887498949; x <- x - ((x + 6755399441055744) - 6755399441055744)
reps <- 1
repeat { t0 <- proc.time()[["elapsed"]]; for (k in 1:reps) { y <- cumsum(x) }; el <- proc.time()[["elapsed"]] - t0; if (el >= 0.2) break; reps <- reps * 2 }
cat("seconds", el / reps, "\n")
cat("checksum", format(sum(y), digits = 16), "\n")
