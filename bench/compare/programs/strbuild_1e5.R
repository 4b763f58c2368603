s <- ""; for (i in 1:100000) s <- paste0(s, "x")
