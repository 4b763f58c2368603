x <- matrix(0.5, 2000, 2000); y <- x %*% x
cat("checksum", format(sum(y), digits = 16), "\n")
