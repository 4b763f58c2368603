// The plot control structure (plotControl) and the graph-record helpers of the plot built-ins:
// a new graph with the workspace's layout, the graph and its curves, texts and axes filled from
// a control, plotGetDefaults and plotSetLegend. Not the built-ins that build curves (plotbuild.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;
struct StructMember;
struct qwtGraph;
struct qwtCurve;
struct plotText;

// The definition index of plotControl in the workspace's live table, adding plotControlText and
// plotControl from the member table when missing; -error (30, or 465 to 467 when a definition of
// that name differs).
int32_t plotControlDefIndex(Workspace* ws);
// A structure cell whose definition is plotControl.
bool plotIsControl(const Workspace* ws, const ValueCell* c);
// The member of that name of a structure's first element; null when absent.
StructMember* plotControlMember(const ValueCell* ctl, const char* name);

// A cleared graph in buffer carrying the workspace's subplot layout and canvas size, with the
// defaults a graph without a control keeps (axes shown, legend off).
qwtGraph* plotNewGraph(qwtGraph* buffer, const Workspace* ws);
// The style of curve k of a graph without a control (its colour from the default palette, solid
// lines, past each turn of the palette the next line style, or a scatter's next symbol, by its
// type); its type, group and data are left as they are.
void plotCurveDefaults(qwtCurve* curve, int32_t k);
// Fills the graph and its n curves from the control (curve k takes the control's (existing + k)-th
// style, cycling); allocates graph->attributeCurves, which the caller frees. 0 or an error number.
int32_t plotControlToGraph(const ValueCell* ctl, qwtGraph* graph, qwtCurve* curves, int32_t n, int32_t existing);
// A plotText from a plotControlText member (null: unchanged).
void plotFillTextSettings(plotText* text, const StructMember* member);
// The bottom, left and z axes' labels and ranges and the grid from the control.
void plotControlToAxes(qwtGraph* graph, const ValueCell* ctl);

// The graph type of a plotGetDefaults name ("xy", "bar", ...), -1 for none.
int32_t plotTypeOfName(const char* name);

int32_t intr_plotgetdefaults(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top);
int32_t intr_plotsetlegend(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top);
