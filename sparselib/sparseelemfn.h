// Element functions of the element-wise engines: one rule per operator on a left and a right element.
// Not the engines that walk the operands (sparseelementwise.h) nor the operator wrappers (sparseelemops.h).
#pragma once

#include <cstdint>

// A real element rule: the result element of fn(left, right); comparisons give 1.0 or 0.0.
using SparseElemFn = double (*)(double left, double right);
// A complex element rule: writes the result element and returns 0 (nonzero is a failure). Comparisons write
// only *outRe.
using SparseElemFnComplex = int (*)(double leftRe, double leftIm, double rightRe, double rightIm, double* outRe,
                                    double* outIm);

double sparseElemAdd(double a, double b);
double sparseElemSub(double a, double b);
double sparseElemMul(double a, double b);
double sparseElemDiv(double a, double b);
double sparseElemEq(double a, double b);
double sparseElemNe(double a, double b);
double sparseElemGt(double a, double b);
double sparseElemGe(double a, double b);
double sparseElemLt(double a, double b);
double sparseElemLe(double a, double b);
double sparseElemMax(double a, double b);
double sparseElemMin(double a, double b);

int sparseElemAddComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemSubComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemMulComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemDivComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemEqComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemNeComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemGtComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemGeComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemLtComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemLeComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemMaxComplex(double a, double b, double c, double d, double* re, double* im);
int sparseElemMinComplex(double a, double b, double c, double d, double* re, double* im);
