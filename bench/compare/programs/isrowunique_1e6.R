k <- as.double(1:500000); m <- c(k, k)
u <- !duplicated(m)
cat("checksum", format(sum(u), digits = 16), "\n")
