// Our stand-in for the viewer's data-file library: the four calls brg makes, writing a Tecplot
// ASCII data file (title, variables, ordered zones in block form).
// Not a reader of such files, nor finite-element zones, shared variables or point packing.
#pragma once

#include <cstdint>

// Numbers are passed by address, as the library's callers pass them. Results: 0, or -1.
//
// The file written, one item per line:
//   TITLE = "<title>"
//   VARIABLES = "<name 1>", "<name 2>", ...
//   ZONE T = "<zone title>", I = <i>, J = <j>, K = <k>, ZONETYPE = ORDERED, DATAPACKING = BLOCK
//   <the values of each variable in turn, TECIO_VALUES_PER_LINE to a line, %.17g; each variable
//    starts a line>
// with one ZONE line and its values per zone. A '"' or '\' inside a text is preceded by '\'.
// The file appears under its name only at tecend, whole (written beside it, then renamed).
int32_t tecini100(const char* title, const char* variables, const char* fileName, const char* scratchDir,
                  const int32_t* debug, const int32_t* vIsDouble);
int32_t teczne100(const char* zoneTitle, const int32_t* zoneType, const int32_t* iMax, const int32_t* jMax,
                  const int32_t* kMax, const int32_t* iCellMax, const int32_t* jCellMax, const int32_t* kCellMax,
                  const int32_t* isBlock, const int32_t* numFaceConnections, const int32_t* faceNeighborMode,
                  const int32_t* valueLocation, const int32_t* shareVarFromZone,
                  const int32_t* shareConnectivityFromZone);
// n values of the next variable of the current zone; n must be the zone's I*J*K.
int32_t tecdat100(const int32_t* n, const void* data, const int32_t* isDouble);
int32_t tecend();

constexpr int32_t TECIO_ZONE_ORDERED = 0;
constexpr int TECIO_VALUES_PER_LINE = 6;
