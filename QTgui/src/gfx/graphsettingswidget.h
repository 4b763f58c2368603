// The graph settings tree: shows the rows of one object with their editors, edits text rows in
// place, and hands every change at once to the applier of the object shown.
// Not the rows themselves (graphsettingsrows.h) nor the applying (graphsettingsapply.h).
#pragma once

#include "gfx/gfxprompts.h"
#include "gfx/graphsettingsrows.h"

#include <QHash>
#include <QMultiMap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

class QLineEdit;

class GraphSettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class GraphSettingsWidget : public QTreeWidget {
    Q_OBJECT
public:
    // Item data of the rows.
    enum Role {
        PropertyRole = Qt::UserRole,     // column 0
        IndexRole = Qt::UserRole + 1,    // column 1
        FontRole = Qt::UserRole + 2,     // column 1
        OffsetRole = Qt::UserRole + 3,   // column 1
        SeparatorRole = Qt::UserRole + 4 // column 0
    };
    // Applies a change to the object shown: an error text, or empty when it was applied.
    using Applier = std::function<QString(int property, const QVariant& value, int index)>;
    using Loader = std::function<SettingValues()>;

    explicit GraphSettingsWidget(QWidget* parent = nullptr);

    void setPrompts(const GfxPrompts& prompts) { prompts_ = prompts; }
    // Builds the tree of rows and fills it from loader; changes go to applier.
    void showRows(const SettingRows& rows, const Applier& applier, const Loader& loader);
    void clearSettings();
    // Fills every row from the object again.
    void reload();

    void setSettingValue(int property, const QVariant& value, int index);
    void setSettingEnabled(int property, bool enabled);
    QTreeWidgetItem* findSettingItem(int property, int index) const;
    QWidget* settingEditor(QTreeWidgetItem* item) const;
    QTreeWidgetItem* settingItemForEditor(QObject* editor) const;
    const QMultiMap<int, int>& editorKinds() const { return editorKinds_; }
    QTreeWidgetItem* editingItem() const { return editingItem_; }
    // The line edit of the open in-place edit, or null.
    QLineEdit* inPlaceEditor() const;

    void startGraphSettingsEdit(QTreeWidgetItem* item, int column);
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void settingsEntered(bool inside);
    void contourColorsRequested();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void checkGraphSettingsEdit();
    void applyComboSettingChange(int position);
    void applyBoolSettingsChange(bool on);
    void applySliderSettingChange();
    void selectSettingsColor();
    void selectSettingsFont();
    void textItemEditingFinished();

private:
    QTreeWidgetItem* addRow(const SettingRow& row, QTreeWidgetItem* category);
    void attachEditor(QTreeWidgetItem* item, const SettingRow& row);
    QWidget* createEditor(const SettingRow& row);
    void placeEditor(QTreeWidgetItem* item, QWidget* editor, int margin);
    void fitEditors();
    void applySettingChange(int property, const QVariant& value, int index);
    void commitEdit();
    void cancelEdit();
    void updateCanvasEnabled();
    int editorKind(int property) const;

    GfxPrompts prompts_ = GfxPrompts::standard();
    Applier applier_;
    Loader loader_;
    QMultiMap<int, int> editorKinds_;             // editor kind to property
    QHash<QObject*, QTreeWidgetItem*> editorRows_; // value-cell editor to its row
    QTreeWidgetItem* editingItem_ = nullptr;
    QString editingOriginalText_;
};
