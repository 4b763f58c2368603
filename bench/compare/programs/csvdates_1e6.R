# data.table's fread where installed (its thread count follows OMP_NUM_THREADS), else read.csv with
# the dates converted. fread reads the ISO dates as IDate (days) and the date-times as POSIXct (UTC).
rd <- if (requireNamespace("data.table", quietly = TRUE)) function(f) data.table::fread(f) else
  function(f) { x <- read.csv(f); x$b <- as.Date(x$b); x$d <- as.POSIXct(x$d, tz = "UTC"); x }
x <- rd("csvdates_1e6.csv")
t <- sapply(1:5, function(i) { t0 <- proc.time()[["elapsed"]]; x <<- rd("csvdates_1e6.csv"); proc.time()[["elapsed"]] - t0 })
cat("seconds", median(t), "\n")
secs <- function(v) if (inherits(v, "Date")) as.numeric(v) * 86400 else as.numeric(v)
cat("checksum", format(sum(sapply(x, function(v) sum(secs(v)))), digits = 16), "\n")
cat("threads", if (requireNamespace("data.table", quietly = TRUE)) data.table::getDTthreads() else 1, "\n")
