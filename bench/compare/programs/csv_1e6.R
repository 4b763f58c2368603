x <- read.csv("csv_1e6.csv")
cat("checksum", format(sum(as.matrix(x)), digits = 16), "\n")
