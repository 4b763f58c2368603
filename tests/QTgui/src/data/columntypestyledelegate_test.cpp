// The column-kind delegate: the four kinds in type order, loading writes nothing, and emitOnly
// signals a chosen kind without writing the model.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <memory>

#include "data/columntypestyledelegate.h"

namespace {

TEST(ColumnTypeStyleDelegate, LoadsWithoutSignalsAndEmitOnlyLeavesTheModel) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), 3, Qt::EditRole);
    ColumnTypeStyleDelegate delegate;
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "String");
    EXPECT_EQ(combo->itemData(3).toInt(), 3);
    QSignalSpy changed(&delegate, &ColumnTypeStyleDelegate::changedType);
    QSignalSpy committed(&delegate, &QAbstractItemDelegate::commitData);
    delegate.setEditorData(combo, model.index(0, 0));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(changed.count() + committed.count(), 0); // loading is no choice
    delegate.setEmitOnly(true);
    combo->setCurrentIndex(1);
    delegate.setModelData(combo, &model, model.index(0, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(1).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
    EXPECT_EQ(combo->currentIndex(), 3); // reset from the model
    delegate.setEmitOnly(false);
    combo->setCurrentIndex(2);
    delegate.setModelData(combo, &model, model.index(0, 0));
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 2);
}

} // namespace
