// Undo and redo of one cell: the raw bytes are written back, so texts and specials return exactly.
// Not the cell editing itself.
#include "symbols/symbolmodifycommand.h"

#include <QAbstractItemModel>

SymbolModifyCommand::SymbolModifyCommand(int row, int column, uint64_t oldBits, uint64_t newBits,
                                         QAbstractItemModel* model)
    : QUndoCommand(QStringLiteral("Table data edit")), model(model), row(row), column(column), oldBits(oldBits),
      newBits(newBits)
{
}

void SymbolModifyCommand::write(uint64_t bits)
{
    model->setData(model->index(row, column), QVariant::fromValue<quint64>(bits), RawBitsRole);
}

void SymbolModifyCommand::undo() { write(oldBits); }

void SymbolModifyCommand::redo()
{
    if (firstRedo) { // the view writes the cell itself right after pushing
        firstRedo = false;
        return;
    }
    write(newBits);
}
