// Entry of the matrix built-ins in the dispatch table: the shape queries, value tests and delaunay here, then
// each sub-directory's own.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/delaunay.h"
#include "matrix/mathandlers.h"

// Binds the opcodes of the shape queries, the value tests and delaunay to their handlers, then
// calls one registration function for each further matrix group. The eight group functions are
// declared by hand here and not through a header, so a mismatch in name or parameters surfaces
// only at link time.
void matrixCreateRegisterHandlers();
void matrixSelectRegisterHandlers();
void matrixReduceRegisterHandlers();
void matrixSortRegisterHandlers();
void matrixSetsRegisterHandlers();
void matrixSearchRegisterHandlers();
void matrixNdRegisterHandlers();
void matrixPvRegisterHandlers();

// matEntry takes the handler as a template argument, so a handler whose signature differs from
// MatBuiltin stops the build here instead of being called wrongly at run time.
void matrixRegisterHandlers() {
    vmRegisterHandler(OPC_ROWS, matEntry<intr_rows>);
    vmRegisterHandler(OPC_COLS, matEntry<intr_cols>);
    vmRegisterHandler(OPC_TYPE, matEntry<intr_type>);
    vmRegisterHandler(OPC_ISEMPTY, matEntry<intr_isempty>);
    vmRegisterHandler(OPC_ISMISS, matEntry<intr_ismiss>);
    vmRegisterHandler(OPC_ISINFNANMISS, matEntry<intr_isinfnanmiss>);
    vmRegisterHandler(OPC_SCALMISS, matEntry<intr_scalmiss>);
    vmRegisterHandler(OPC_SCALERR, matEntry<intr_scalerr>);
    vmRegisterHandler(OPC_SCALINFNANMISS, matEntry<intr_scalinfnanmiss>);
    vmRegisterHandler(OPC_ISCPLX, matEntry<intr_iscplx>);
    vmRegisterHandler(OPC_HASIMAG, matEntry<intr_hasimag>);
    vmRegisterHandler(OPC_ISDEN, matEntry<intr_isden>);
    vmRegisterHandler(OPC_DENTOZERO, matEntry<intr_dentozero>);
    vmRegisterHandler(OPC_DELAUNAY, matEntry<intr_delaunay>);
    matrixCreateRegisterHandlers();
    matrixSelectRegisterHandlers();
    matrixReduceRegisterHandlers();
    matrixSortRegisterHandlers();
    matrixSetsRegisterHandlers();
    matrixSearchRegisterHandlers();
    matrixNdRegisterHandlers();
    matrixPvRegisterHandlers();
}
