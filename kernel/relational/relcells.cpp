// Operand preparation of the comparison handlers: text against dataframes and short strings.
// Not the dataframe metadata itself, which the column-metadata services own.
#include "relational/relcells.h"

#include "relational/relndview.h"

int32_t relPrepareText(Workspace* ws, ValueCell* left, ValueCell* right) {
    (void)ws;
    (void)left;
    (void)right;
    // Label sets and date columns are not held by this workspace yet, so no text is converted and
    // a string compared with a dataframe stays a string.
    return ERR_ARGUMENT_MUST_DATAFRAME;
}

int32_t relStringOperand(ValueCell* c) {
    if (c->cols > REL_CHAR_ELEMENT_COLS || c->rows > 1) return ERR_TYPE_MISMATCH;
    return valStringToCharElement(c);
}
