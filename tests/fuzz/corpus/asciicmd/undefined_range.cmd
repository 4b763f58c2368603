INOUINVA a b[8888883] $c d[08:1p] #e;
OUTVARa b[8888883] $c d[08:1p] #e;
OUTVAR PUT in						ÿÿÿÿ	