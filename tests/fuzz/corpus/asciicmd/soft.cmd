INPUT in.txt; OUTPUT out;
INVAR a b[3] $c d[08:10] #e;
OUTVAR e a b[1-2];
