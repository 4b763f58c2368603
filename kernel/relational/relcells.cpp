// Operand preparation of the comparison handlers: text against dataframes and short strings.
// Not the dataframe metadata itself, which the column-metadata services own.
#include "relational/relcells.h"

#include "files/dataframes/dftext.h"
#include "relational/relndview.h"

int32_t relPrepareText(Workspace* ws, ValueCell* left, ValueCell* right) {
    return dfPrepareTextComparison(ws, left, right);
}

int32_t relStringOperand(ValueCell* c) {
    if (c->cols > REL_CHAR_ELEMENT_COLS || c->rows > 1) return ERR_TYPE_MISMATCH;
    return valStringToCharElement(c);
}
