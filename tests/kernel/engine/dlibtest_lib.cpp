// A small foreign library for the tests of the foreign-library table.
extern "C" __attribute__((visibility("default"))) int dlibtest_answer() { return 42; }
