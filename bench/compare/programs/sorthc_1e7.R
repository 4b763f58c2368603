# data.table's fsort takes no negative numbers: it sorts the numbers moved up by 0.5 (into [0, 1),
# in the same order), and the checksum moves them back.
library(data.table)
i <- as.double(1:10000000); x <- i * 0.6180339887498949; x <- x - ((x + 6755399441055744) - 6755399441055744)
y <- x + 0.5
s <- fsort(y)
t <- sapply(1:5, function(q) { t0 <- proc.time()[["elapsed"]]; s <<- fsort(y); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
cat("checksum", format(sum((s - 0.5) * as.double(seq_along(s))), digits = 16), "\n")
