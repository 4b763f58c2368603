k <- as.double(1:1000000)
l <- data.frame(a = k, v = k * 2); r <- data.frame(a = k, w = k * 3)
j <- merge(l, r, by = "a", all.x = TRUE)
cat("checksum", format(sum(as.matrix(j)), digits = 16), "\n")
