// The dialog behind every import: the preview table, the column list and filters, the import
// options, and a read-only code view that always shows the import program of the current settings.
// Not a format (formatimportdialogs.h) nor the program's text (importprogram.h).
#pragma once

#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QModelIndex>

#include "common/loadingindicator.h"
#include "data/dataimporthook.h"
#include "import/importprogram.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class AbstractQsciScintilla;
class FileSymbolView;
class SymbolFilterEngine;
struct WorkspaceHandle;

// One labelled row that a format adds to the "&File" group; the form takes the widget over.
struct FormWidget {
    QString label;
    QWidget* widget = nullptr;
};
Q_DECLARE_METATYPE(QList<FormWidget>)

// Whether the workspace's libraries hold the loader procedures and structure that import
// programs call; false without a workspace.
bool importLoaderAvailable(WorkspaceHandle* workspace);

class AbstractFileImportDialog : public QDialog, public LoadingIndicator, public DataImportDialogInterface
{
    Q_OBJECT
    Q_INTERFACES(DataImportDialogInterface)
public:
    // Title of every message box of the import.
    static QString messageTitle();

    AbstractFileImportDialog(AbstractFileModel* model, QWidget* parent = nullptr);
    ~AbstractFileImportDialog() override;

    // DataImportDialogInterface
    void start() override;
    void onRefresh(QObject* context, std::function<void()> refreshed) override;
    virtual int importOptions() const { return IMPORT_OPTIONS_ALL; }
    virtual QList<FormWidget> customOptions() { return {}; }
    virtual QList<QWidget*> extraOptionWidgets() { return {}; }

    QString generateImportProgram(bool forExecution, QString* errorMessage = nullptr) const;
    ColumnSelection columnSelection() const;
    ImportDialogSettings importSettings() const;
    AbstractFileModel* fileModel() const { return model; }
    QString codeText() const;
    // The workspace whose libraries "&Import" checks; the desktop's main workspace unless set.
    void setTargetWorkspace(WorkspaceHandle* workspace) { targetWorkspace = workspace; }

signals:
    void refresh();

public slots:
    void setForcedImportType(ImportFlags flags);
    void updateProcessing(ProcessingStep step, double stepProgress = 0);
    void loadModel();
    void appendMessage(const QString& message, int messageType = 1);
    void updateRowRange();
    void updateColRange();
    void updateHeaderRow();
    void headerFound(int headerRow, int startRow);
    void viewColumnCountChanged(int oldCount, int newCount);
    void updateImportType();
    void importData();
    void onGenerateCodeClicked();
    void onUserChangedType(const QModelIndex& index, int newType);
    void onNumericMissingsChanged();
    void onStringMissingsChanged();

protected:
    void setupImportUi();
    void clearMessages();
    void keyPressEvent(QKeyEvent* event) override;

    AbstractFileModel* model;
    FileSymbolView* view = nullptr;
    QLineEdit* headerRowEdit = nullptr;
    AbstractQsciScintilla* codeView = nullptr;
    QComboBox* importTypeBox = nullptr;
    QCheckBox* keepMetadataBox = nullptr;
    QCheckBox* stringsAsFactorsBox = nullptr;
    QLineEdit* numericMissingsEdit = nullptr;
    QLineEdit* stringMissingsEdit = nullptr;
    QLineEdit* symbolNameEdit = nullptr;
    QLineEdit* firstRowEdit = nullptr;
    QLineEdit* lastRowEdit = nullptr;
    SymbolFilterEngine* filterEngine = nullptr;

private:
    QWidget* buildRightPane();
    QWidget* buildOptionsColumn();
    QWidget* buildLeftPane(QWidget* options);
    void connectFilterEngine();
    bool askCategories(int column);
    bool askDateFormat(int column);

    QList<QWidget*> unplaced; // option widgets that no layout took
    WorkspaceHandle* targetWorkspace = nullptr;
    bool loaded = false;
};
