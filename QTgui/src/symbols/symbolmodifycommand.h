// The undo record of one cell change of the symbol table view: the cell and its eight bytes
// before and after. Not the view that groups commands into macros.
#pragma once

#include <QUndoCommand>

#include <cstdint>

class QAbstractItemModel;

class SymbolModifyCommand : public QUndoCommand
{
public:
    // The item role under which the table model reads and writes a cell's raw eight bytes.
    static constexpr int RawBitsRole = Qt::UserRole + 5;

    SymbolModifyCommand(int row, int column, uint64_t oldBits, uint64_t newBits, QAbstractItemModel* model);

    void undo() override;
    void redo() override;

private:
    void write(uint64_t bits);

    QAbstractItemModel* model;
    int row;
    int column;
    uint64_t oldBits;
    uint64_t newBits;
    bool firstRedo = true;
};
