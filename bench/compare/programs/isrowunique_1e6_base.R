k <- as.double(1:500000); m <- c(k, k)
