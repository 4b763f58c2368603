f <- function(x) x + 1
s <- 0; for (i in 1:1000000) s <- f(s)
cat("checksum", format(s, digits = 16), "\n")
