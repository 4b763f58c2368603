s <- ""; for (i in 1:1000000) s <- paste0(s, "x")
cat("checksum", format(nchar(s), digits = 16), "\n")
