# Writes the fixtures of loadd_plain_quotes and loadd_no_header through Debian's r-base.
# Usage: Rscript makeplain.R (in this folder)
# inventory.tsv, inventory.csv: quotes inside cells, which write.table(quote = FALSE) writes as
# they are; oddquote.tsv: one such quote in the file.
d <- data.frame(item = c('12" pipe', '3/4" valve', 'say "hi"', 'elbow', 'tee 1/2"', '1" cap'),
                qty = c(10L, 20L, 30L, 40L, 50L, 60L))
write.table(d, "inventory.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
write.table(d, "inventory.csv", sep = ",", quote = FALSE, row.names = FALSE)
write.table(d[c(1, 4), ], "oddquote.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
# noheader_na.csv: no header, the first row's number missing.
d <- data.frame(city = c("Oslo", "Bergen", "Tromso", "Bodo"), temp = c(NA, 5, 7.5, -2), n = 1:4)
write.table(d, "noheader_na.csv", sep = ",", col.names = FALSE, row.names = FALSE, quote = FALSE)
