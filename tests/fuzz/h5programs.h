// The programs the HDF5 fuzz targets run on a file: whole and partial blocks (h5read), attributes
// of numbers and texts (h5readAttribute), and a handle opened for reading with its queries,
// names and rows (h5open, rowsf, colsf, vartypef, getnamef, readr), each ending with closeall.
// The seeds hold a set /x and a set /g1/g2/x. Not the targets' inputs.
#pragma once

#include <cstdint>
#include <string>

struct CompSession;

// The program that selector picks, on the file at path.
std::string fuzzH5Program(uint8_t selector, const std::string& path);

// A session that holds that program compiled, on the file at path (the same for every input of a
// target): compiled at its first use, run again for every later input; null when it does not
// compile.
CompSession* fuzzH5Compiled(uint8_t selector, const std::string& path);
