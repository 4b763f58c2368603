MSYM &; OUTTYP x; INVAR DELIMIT(|,N) a	b; @ comment @ V96;
INVAR DELIMIT(\t) a;