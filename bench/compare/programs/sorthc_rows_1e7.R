library(data.table)
n <- 10000000; i <- as.double(1:n); f <- i * 0.6180339887498949; g <- floor((f - floor(f)) * 1000); m <- data.table(g = g, i = i)
s <- m[order(g)]
t <- sapply(1:5, function(q) { t0 <- proc.time()[["elapsed"]]; s <<- m[order(g)]; proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(s[["g"]] * as.double(seq_len(n))), digits = 16), "\n")
