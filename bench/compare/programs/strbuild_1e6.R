build <- function() { s <- ""; for (i in 1:1000000) s <- paste0(s, "x"); s }
s <- build()
t <- sapply(1:3, function(k) { t0 <- proc.time()[["elapsed"]]; s <<- build(); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(nchar(s), digits = 16), "\n")
