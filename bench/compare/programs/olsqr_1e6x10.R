f <- function(v) v - ((v + 6755399441055744) - 6755399441055744)
i <- as.double(1:1000000); x <- f(outer(i, as.double(1:10)) * 0.6180339887498949); y <- f(drop(x %*% as.double(1:10)) + i * 0.4142135623730950)
b <- .lm.fit(x, y)$coefficients
t <- sapply(1:7, function(q) { t0 <- proc.time()[["elapsed"]]; b <<- .lm.fit(x, y)$coefficients; proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum(b), digits = 16), "\n")
