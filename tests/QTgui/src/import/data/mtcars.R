# mtcars.txt and mtcars.csv: R's mtcars as write.table writes it, the header one field short of
# the rows (the row names have no header field). Run: Rscript mtcars.R
write.table(mtcars, "mtcars.txt")
write.table(mtcars, "mtcars.csv", sep = ",")
