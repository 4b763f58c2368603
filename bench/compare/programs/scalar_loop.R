loop <- function() { s <- 0; for (i in 1:10000000) s <- s + i*0.5; s }
s <- loop()
t <- sapply(1:5, function(k) { t0 <- proc.time()[["elapsed"]]; s <<- loop(); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(s, digits = 16), "\n")
