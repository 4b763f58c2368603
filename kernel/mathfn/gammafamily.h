// Digamma and trigamma of one double: the missing value for x <= 0, NaN for NaN.
#pragma once

double mathDigamma(double x);
double mathTrigamma(double x);
