k <- as.double(1:1000000)
l <- data.frame(a = k, v = k * 2); r <- data.frame(a = k, w = k * 3)
