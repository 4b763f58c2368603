x <- matrix(0.5, 4000, 4000); y <- 0.5 * x; z <- x + 1.75
reps <- 1
repeat { t0 <- proc.time()[["elapsed"]]; for (k in 1:reps) { w <- x * y + z }; el <- proc.time()[["elapsed"]] - t0; if (el >= 0.2) break; reps <- reps * 2 }
cat("seconds", el / reps, "\n")
cat("checksum", format(sum(w), digits = 16), "\n")
