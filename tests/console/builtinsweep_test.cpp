// Every built-in that a finished subsystem provides has a handler in torvex's dispatch table, the
// console's own forms included: none of them may end a program with "Opcode Not Defined".
#include <gtest/gtest.h>

#include "consoleforms.h"
#include "core/dispatch.h"
#include "core/opcodes.h"

namespace {

const char* const PROVIDED_BUILTINS[] = {
    // executor: word operators, sleep
    "eqv", "and", "xor", "not", "or", "ne", "lt", "le", "eq", "gt", "ge", "sleep",
    // variable arguments
    "dynargsget",
    // trap and error built-ins
    "trapchk", "error",
    // symbol built-ins
    "coreleft", "varget", "varput", "typecv", "vargetl", "varputl", "registercleanuphandler",
    // console and output settings
    "csrlin", "csrcol", "con", "lpos", "ndpcntrl", "ndpchk", "key", "csrtype", "wingetactive", "winrefresh",
    "winsetactive", "winopenpqg", "tab", "keyw", "keyav",
    // program end and processes
    "exec", "execbg",
    // source paths
    "resetsourcepaths",
    // sparse matrices
    "speye", "spcreate", "spdensesubmat", "spsubmat", "spnumnze", "densetosp", "spones", "spgetnze",
    "packedtosp", "spzeros", "sptodense", "densetospre",
    // sparse solvers, block placement, selective scaling and the transpose product
    "spsol", "spsolpd", "spconjgradsol", "spbiconjgradsol", "spchol", "spldl", "splu", "speigv", "spdiagrvmat",
    "sptscalar", "sptrtdense",
    // printfm
    "printfm",
    // console matrix entry
    "cons",
    // formatting
    "ftostrc", "sprintf", "__formatstr",
    // numbers to text
    "ftos", "ftocv", "ntos",
    // text to numbers
    "stof", "strtof", "strtofcplx",
    // eval
    "eval",
    // maxv and minv
    "minv", "maxv",
    // console forms: window and cursor answers, the graph built-ins that draw
    "doswinopen", "__plotxy", "plotaddxy", "plotxyfill", "plotaddxyfill", "plotarea", "plotaddarea",
    "plotaddshape", "plotaddarrow", "plotaddtextbox", "ploterrorbar", "plotadderrorbar", "plothist", "plothistf",
    "plothistp", "plotaddhist", "plotaddhistf", "plotaddhistp", "plotpolar", "plotaddpolar", "plotsurface",
    "plotaddsurface", "plotcontour", "plotts", "plotaddts", "plottslog", "plotaddtslog", "plottshf",
    "plotaddtshf", "plotsave",
};

} // namespace

TEST(BuiltinSweep, EveryProvidedBuiltinHasAHandler) {
    consoleRegisterForms();
    for (const char* name : PROVIDED_BUILTINS) {
        SCOPED_TRACE(name);
        const BuiltinEntry* e = opcodeFindBuiltin(name);
        ASSERT_NE(e, nullptr) << "not in the built-in table";
        const VmDispatchEntry& d = vmDispatchTable[builtinOpcode(*e)];
        EXPECT_TRUE(d.handler || d.binary) << "opcode " << builtinOpcode(*e) << " has no handler";
    }
}
