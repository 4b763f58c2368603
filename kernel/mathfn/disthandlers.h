// Handlers of the distribution built-ins of three and four operands, rescale and boxcox.
// Not their kernels (numeric/), nor the element-wise frame of the one- and two-operand functions.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_cdfbeta);
MAT_BUILTIN(intr_cdfbetainv);
MAT_BUILTIN(intr_cdfbinomial);
MAT_BUILTIN(intr_cdfbinomialinv);
MAT_BUILTIN(intr_cdfbvn);
MAT_BUILTIN(intr_cdfchinc);
MAT_BUILTIN(intr_cdfchincinv);
MAT_BUILTIN(intr_cdffc);
MAT_BUILTIN(intr_cdffnc);
MAT_BUILTIN(intr_cdffncinv);
MAT_BUILTIN(intr_cdfgenpareto);
MAT_BUILTIN(intr_cdfhypergeo);
MAT_BUILTIN(intr_cdflaplace);
MAT_BUILTIN(intr_cdflaplaceinv);
MAT_BUILTIN(intr_cdfnegbinomial);
MAT_BUILTIN(intr_cdfnegbinomialinv);
MAT_BUILTIN(intr_cdftnc);
MAT_BUILTIN(intr_pdfbinomial);
MAT_BUILTIN(intr_pdfhypergeo);

MAT_BUILTIN(intr_rescale);
MAT_BUILTIN(intr_boxcox);
