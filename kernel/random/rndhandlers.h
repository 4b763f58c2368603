// The random built-ins' handlers, entered by randomRegisterHandlers (rndregister.cpp).
#pragma once

#include "matrix/matframe.h"

// Declares the entry points of the random built-ins; most take the standard MAT_BUILTIN
// parameters, while rndus and rndns take the whole VmContext because they need the program
// counter.
MAT_BUILTIN(intr_rndn);
MAT_BUILTIN(intr_rndu);
MAT_BUILTIN(intr_rndi);
MAT_BUILTIN(intr_rndbernoulli);
MAT_BUILTIN(intr_rndgeo);
MAT_BUILTIN(intr_rndexp);
MAT_BUILTIN(intr_rndpoisson);
MAT_BUILTIN(intr_rndrayleigh);
MAT_BUILTIN(intr_rndchisquare);
MAT_BUILTIN(intr_rndbeta);
MAT_BUILTIN(intr_rndbinomial);
MAT_BUILTIN(intr_rndcauchy);
MAT_BUILTIN(intr_rndgamma);
MAT_BUILTIN(intr_rndgumbel);
MAT_BUILTIN(intr_rndlaplace);
MAT_BUILTIN(intr_rndlognorm);
MAT_BUILTIN(intr_rndnegbinomial);
MAT_BUILTIN(intr_rndweibull);
MAT_BUILTIN(intr_rndhypergeo);

MAT_BUILTIN(intr_rndcreatestate);
MAT_BUILTIN(intr_rndgetglobalstate);
MAT_BUILTIN(intr_rndsetglobalstate);
MAT_BUILTIN(intr_rndstateskip);

MAT_BUILTIN(intr_rndmvn);
MAT_BUILTIN(intr_rndmvt);
MAT_BUILTIN(intr_rndwishart);
MAT_BUILTIN(intr_sampledata);

// From here to rndmtu, each takes r, c and a seed or state, and on success leaves two results: the
// draws, then the new state.
MAT_BUILTIN(intr_rndlcu);
MAT_BUILTIN(intr_rndlci);
MAT_BUILTIN(intr_rndlcn);
MAT_BUILTIN(intr_rndkmi);
MAT_BUILTIN(intr_rndkmu);
MAT_BUILTIN(intr_rndkmn);
MAT_BUILTIN(intr_rndmtu);
MAT_BUILTIN(intr_priv_rndu);
MAT_BUILTIN(intr_priv_rndn);
MAT_BUILTIN(intr_priv_rndng10);
// rndus and rndns read the instruction that pushed their seed variable.
int32_t intr_rndus(VmContext& ctx, int32_t top);
int32_t intr_rndns(VmContext& ctx, int32_t top);
// The four statements leave no result: on success each releases its one argument and returns top -
// 1.
MAT_BUILTIN(stmt_rndseed);
MAT_BUILTIN(stmt_rndmult);
MAT_BUILTIN(stmt_rndcon);
MAT_BUILTIN(stmt_rndmod);
