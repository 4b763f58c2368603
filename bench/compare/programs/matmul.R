x <- matrix(0.5, 2000, 2000); y <- x %*% x
t <- sapply(1:7, function(k) { t0 <- proc.time()[["elapsed"]]; for (j in 1:3) y <<- x %*% x; (proc.time()[["elapsed"]] - t0) / 3 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(y), digits = 16), "\n")
