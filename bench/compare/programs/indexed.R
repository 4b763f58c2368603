x <- as.double(1:1000000); y <- numeric(1000000)
for (i in 1:1000000) y[i] <- x[i]
