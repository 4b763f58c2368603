// The kernel's libraries: every directory's registrations above the hook tables, in the order they
// run, handed down to the tables before main. Not the tables (base/ownerlists.h and each table's
// owner) nor any registration's content: each directory enters only what it defines.
#include "base/ownerlists.h"

// Each directory's own registration functions (defined in that directory).
void relationalRegisterHandlers();
void outputRegisterHandlers();
void sparseRegisterHandlers();
void numericRegisterHandlers();
void engineRegisterHandlers();
void operatorsRegisterHandlers();
void indexingRegisterHandlers();
void compilerRegisterHandlers();
void stringsRegisterHandlers();
void datesRegisterHandlers();
void parserRegisterHandlers();
void filesRegisterHandlers();
void matrixRegisterHandlers();
void snifferRegisterHandlers();
void extdataRegisterHandlers();
void linalgRegisterHandlers();
void archiveRegisterHandlers();
void mathfnRegisterHandlers();
void randomRegisterHandlers();
void graphicsRegisterHandlers();
void valSparseRegisterKind();
void structRegisterValueKind();
void dfRegisterValueKind();
void archiveRegisterValueKind();
void outputRegisterSinks();
void graphicsRegisterServices();
void filesRegisterServices();

namespace {

// The dispatch table's owners after the core: an opcode goes to the first that registers it.
constexpr OwnerRegistration DISPATCH_OWNERS[] = {
    relationalRegisterHandlers, outputRegisterHandlers,  sparseRegisterHandlers,   numericRegisterHandlers,
    engineRegisterHandlers,     operatorsRegisterHandlers, indexingRegisterHandlers, compilerRegisterHandlers,
    stringsRegisterHandlers,    datesRegisterHandlers,   parserRegisterHandlers,   filesRegisterHandlers,
    matrixRegisterHandlers,     snifferRegisterHandlers, extdataRegisterHandlers,  linalgRegisterHandlers,
    archiveRegisterHandlers,    mathfnRegisterHandlers,  randomRegisterHandlers,   graphicsRegisterHandlers,
};
constexpr OwnerRegistration VALUE_KIND_OWNERS[] = {valSparseRegisterKind, structRegisterValueKind,
                                                   dfRegisterValueKind, archiveRegisterValueKind};
constexpr OwnerRegistration OUTPUT_SINK_OWNERS[] = {outputRegisterSinks};
constexpr OwnerRegistration WS_SERVICE_OWNERS[] = {graphicsRegisterServices, filesRegisterServices};

template <size_t N>
void hand(HookTable table, const OwnerRegistration (&list)[N]) {
    hookSetOwners(table, list, N);
}

// Before main: every program and test that links the kernel links this object (engine/CMakeLists.txt).
const bool gHandedDown = (hand(HookTable::Dispatch, DISPATCH_OWNERS), hand(HookTable::ValueKinds, VALUE_KIND_OWNERS),
                          hand(HookTable::OutputSinks, OUTPUT_SINK_OWNERS),
                          hand(HookTable::WsServices, WS_SERVICE_OWNERS), true);

} // namespace
