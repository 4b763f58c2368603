library(parallel)
r <- mclapply(1:8, function(j) { s <- 0; for (i in 1:1250000) s <- s + i*0.5; s }, mc.cores = 8)
cat("checksum", format(sum(unlist(r)), digits = 16), "\n")
