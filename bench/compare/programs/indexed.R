x <- as.double(1:1000000); y <- numeric(1000000)
reps <- 1
repeat { t0 <- proc.time()[["elapsed"]]; for (k in 1:reps) { for (i in 1:1000000) y[i] <- x[i] }; el <- proc.time()[["elapsed"]] - t0; if (el >= 0.3) break; reps <- reps * 2 }
cat("seconds", el / reps, "\n")
cat("checksum", format(sum(y), digits = 16), "\n")
