s <- 0; for (i in 1:10000000) s <- s + i*0.5
cat("checksum", format(s, digits = 16), "\n")
