k <- as.double(1:500000); m <- data.frame(a = c(k, k)); m$b <- m$a %% 7
if (requireNamespace("data.table", quietly = TRUE)) m <- data.table::as.data.table(m)
