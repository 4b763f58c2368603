f <- function(x) x + 1
calls <- function() { s <- 0; for (i in 1:1000000) s <- f(s); s }
s <- calls()
t <- sapply(1:5, function(k) { t0 <- proc.time()[["elapsed"]]; s <<- calls(); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(s, digits = 16), "\n")
