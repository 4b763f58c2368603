// The plot built-ins that build curves: their shared frame (arguments above the call's marker,
// an optional plotControl first, the graph record and its data blocks, the hand-over to the
// host's graph functions) and the families of the opcode table. Not the records (graphrecords.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plotcore/graphrecords.h"
#include "values/builtincall.h"

struct VmContext;

constexpr int32_t PLOT_MAX_DATA = 4; // data arguments after the control

// One call of a graph built-in while its record is built.
struct PlotCall {
    BuiltinCall call;
    const char* name = "";          // the built-in's spelling, for messages
    int32_t graphType = 0;
    int32_t add = 0;                // 1: the curves join the last graph
    bool marker = true;             // the arguments lie above a marker, which the call consumes too
    ValueCell* ctl = nullptr;       // the plotControl, when given
    ValueCell* data[PLOT_MAX_DATA] = {};
    int32_t dataCount = 0;
    qwtGraph graph{};
    std::vector<qwtCurve> curves;
    std::vector<std::vector<double>> blocks;       // data the curves point into
    std::vector<std::vector<std::string>> texts;   // label texts
    std::vector<std::vector<char*>> labels;        // their pointers
};

// A real matrix argument read as rows x cols (a scalar is 1 x 1).
struct PlotMatrix {
    int64_t rows = 0;
    int64_t cols = 0;
    const double* d = nullptr;
    double at(int64_t r, int64_t c) const { return d[r * cols + c]; }
    int64_t count() const { return rows * cols; }
    bool isVector() const { return rows == 1 || cols == 1; }
};

// Reads the arguments above the marker: an optional plotControl, then minData to maxData data
// arguments. 0, or a handler result after the error exit (in *result).
bool plotBegin(PlotCall* pc, VmContext& ctx, int32_t top, int32_t minData, int32_t maxData, int32_t* result);
// Data argument k (from 0) as a real, non-empty matrix; false after the error exit (in *result).
bool plotMatrixArg(PlotCall* pc, int32_t k, PlotMatrix* out, int32_t* result);
// The failure exits of a call being built: the error number, or a message then the number.
int32_t plotFail(PlotCall* pc, int32_t err);
int32_t plotFailText(PlotCall* pc, int32_t err, const std::string& text);
// A new curve of the call's type with the default style of its position; its index.
int32_t plotAddCurve(PlotCall* pc);
// A data block the record points into, kept until the call ends.
double* plotKeep(PlotCall* pc, std::vector<double> values);
// Column j of m (all of it for a vector), as a kept block.
double* plotColumn(PlotCall* pc, const PlotMatrix& m, int64_t j);
// The record handed over (the control applied first), the arguments released: the new top.
int32_t plotFinish(PlotCall* pc);

// The day since year one (the charts' date unit) of x in the form of a date axis: a year,
// yyyymm, yyyymmdd or yyyymmddhhmmss for date scalars, seconds since 1970 for POSIX seconds;
// false for a value that is no date of that form.
bool plotAxisDay(int32_t form, double x, double* day);
// The message for an x value that is no date of the form, after the built-in's name.
std::string plotNotADate(int32_t form, double x);

// The handlers of the opcode table's families; the dispatch passes (graph type, add flag).
int32_t intr_plotxy(VmContext& ctx, int32_t top);
int32_t intr_plothist(VmContext& ctx, int32_t top);
int32_t intr_plotsurface(VmContext& ctx, int32_t top);
int32_t intr_plotts(VmContext& ctx, int32_t top);
int32_t intr_ploterrorbar(VmContext& ctx, int32_t top);
int32_t intr_plotxyfill(VmContext& ctx, int32_t top);
int32_t intr_plotpolar(VmContext& ctx, int32_t top);
int32_t intr_plotarea(VmContext& ctx, int32_t top);
