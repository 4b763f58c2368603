// Enters the relational and logical operators and maxv/minv in the dispatch table.
// Not the handlers themselves.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "relational/relational.h"

namespace {

// Connects opcodes to the functions that carry them out. Operations on a pair of cells are listed
// in two tables of BinaryEntry and entered through vmRegisterBinary; the scalar logical operators
// and maxv/minv work on the stack themselves and are entered through vmRegisterHandler. Small
// templates adapt differing signatures to what the dispatch table calls.
// relationalRegisterHandlers performs all the registrations.
struct BinaryEntry {
    uint32_t opcode;
    VmBinaryOp op;
};

// Several opcodes may share one function: OPC_DOTNE, OPC_DOTNEF and OPC_DOTNEC all lead to
// op_dotne.
constexpr BinaryEntry binaryEntries[] = {
    {OPC_DOTEQ, op_doteq},   {OPC_DOTEQF, op_doteq},   {OPC_DOTNE, op_dotne},   {OPC_DOTNEF, op_dotne},
    {OPC_DOTNEC, op_dotne},  {OPC_DOTLTE, op_dotle},   {OPC_DOTLTEF, op_dotle}, {OPC_DOTLT, op_dotlt},
    {OPC_DOTLTF, op_dotlt},  {OPC_DOTGTE, op_dotge},   {OPC_DOTGTEF, op_dotge}, {OPC_DOTGT, op_dotgt},
    {OPC_DOTGTF, op_dotgt},  {OPC_EQ, op_eq},          {OPC_EQF, op_eq},        {OPC_NE, op_ne},
    {OPC_NEF, op_ne},        {OPC_NEC, op_ne},         {OPC_GT, op_gt},         {OPC_GTF, op_gt},
    {OPC_LT, op_lt},         {OPC_LTF, op_lt},         {OPC_LTE, op_le},        {OPC_LTEF, op_le},
    {OPC_GTE, op_ge},        {OPC_GTEF, op_ge},        {OPC_DOTAND, op_dotand}, {OPC_DOTOR, op_dotor},
    {OPC_DOTXOR, op_dotxor}, {OPC_DOTEQV, op_doteqv},
};

// The sparse-result comparisons take the two cells alone.
template <int32_t (*Op)(ValueCell*, ValueCell*)>
int32_t cellsOnlyEntry(Workspace*, ValueCell* l, ValueCell* r) {
    // Op is a template argument, so each comparison gets its own function with the workspace
    // parameter that the table's type calls for.
    return Op(l, r);
}

constexpr BinaryEntry sparseResultEntries[] = {
    {OPC_SPDOTEQF, cellsOnlyEntry<op_dotspeq>}, {OPC_SPDOTNEF, cellsOnlyEntry<op_dotspne>},
    {OPC_SPDOTLTF, cellsOnlyEntry<op_dotsplt>}, {OPC_SPDOTLTEF, cellsOnlyEntry<op_dotsple>},
    {OPC_SPDOTGTF, cellsOnlyEntry<op_dotspgt>}, {OPC_SPDOTGTEF, cellsOnlyEntry<op_dotspge>},
};

// Unpacks the context for operators that need the execution state, from which scalarLogical takes
// the frame and the source position of an error. The returned value is the new stack top.
template <int32_t (*Op)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, int32_t)>
int32_t logicalEntry(VmContext& ctx, int32_t top) {
    return Op(ctx.ws, ctx.state, ctx.stack, ctx.freed, top);
}

// Same adaptation for functions that take the call frame directly instead of the execution state.
template <int32_t (*Fn)(Workspace*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t builtinEntry(VmContext& ctx, int32_t top) {
    return Fn(ctx.ws, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void relationalRegisterHandlers() {
    for (const BinaryEntry& e : binaryEntries) vmRegisterBinary(e.opcode, e.op);
    for (const BinaryEntry& e : sparseResultEntries) vmRegisterBinary(e.opcode, e.op);
    // These handlers receive the stack top and return the new one, so they cannot go in the tables
    // of two-cell operations.
    vmRegisterHandler(OPC_AND, logicalEntry<op_and>);
    vmRegisterHandler(OPC_OR, logicalEntry<op_or>);
    vmRegisterHandler(OPC_XOR, logicalEntry<op_xor>);
    vmRegisterHandler(OPC_EQV, logicalEntry<op_eqv>);
    vmRegisterHandler(OPC_MAXV, builtinEntry<intr_maxv>);
    vmRegisterHandler(OPC_MINV, builtinEntry<intr_minv>);
}
