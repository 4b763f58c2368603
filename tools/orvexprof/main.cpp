// orvexprof: procedure and line reports of the profile data files that profcollect writes.
#include "profreport.h"

int main(int argc, char** argv) { return orvexprofMain(argc, argv, stdout, stderr); }
