x <- matrix(0.5, 4000, 4000); y <- 0.5 * x; z <- x + 1.75; w <- x * y + z
t <- sapply(1:7, function(k) { t0 <- proc.time()[["elapsed"]]; for (j in 1:5) w <<- x * y + z; (proc.time()[["elapsed"]] - t0) / 5 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(w), digits = 16), "\n")
