// The settings of a test build: the work from which long calls go by steps or run on a thread of
// their own, lowered from the environment so that language programs reach those paths at small
// orders. Not a user setting: a build for shipping (ORVEX_TEST_SETTINGS off) reads none of them.
#pragma once

// ORVEX_TEST_STEP_WORK: operations a step takes a thread (the stepped factorisations);
// ORVEX_TEST_DETACHED_WORK: multiply-adds from which a call runs on a thread of its own;
// ORVEX_TEST_PANEL_ORDER: the order from which the reductions of eig, schur, hess and the SVD go
// by panels. Each gives its value where the test build has it set to a positive number, else
// fallback.
double testSetting(const char* name, double fallback);
