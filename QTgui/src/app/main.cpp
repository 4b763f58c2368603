// The entry point of the desktop program orvex. Not its start order (orvexmain.cpp).
#include "app/orvexmain.h"

int main(int argc, char** argv) { return orvexMain(argc, argv); }
