// The locate line edit under the project tree: typing part of a path lists the located files whose path holds
// it, and picking one asks to open, run, import or plot it. Not the scan that fills the list (ProjectView).
#pragma once

#include <QCompleter>
#include <QLineEdit>
#include <QMetaType>
#include <QStringList>

class QTreeView;

// The popup over the located files: name and icon, then the full path.
class ProjectViewCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit ProjectViewCompleter(QLineEdit* lineEdit);
    virtual void setModel(QAbstractItemModel* model);
    QTreeView* popupView() const { return popupTree; }

public slots:
    virtual void complete();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QTreeView* popupTree;
};

class ProjectViewFilter : public QLineEdit
{
    Q_OBJECT

public:
    enum CompleteAction { OpenAction = 0, GraphAction = 1, ImportAction = 2, RunAction = 3 };
    Q_ENUM(CompleteAction)

    // importSuffixes: the lower-cased suffixes the data import accepts (picking such a file imports it).
    explicit ProjectViewFilter(const QStringList& importSuffixes);
    ~ProjectViewFilter() override;

    ProjectViewCompleter* locateCompleter() const { return completer; }

signals:
    void openFile(const QString& path, ProjectViewFilter::CompleteAction action);

public slots:
    void setFocusFromShortcut();
    void insertCompletion(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Backtab reach the completer while the popup is open, instead of moving the focus.
    bool focusNextPrevChild(bool next) override;

private:
    void updateCompletion();

    ProjectViewCompleter* completer;
    QStringList importSuffixes;
};

Q_DECLARE_METATYPE(ProjectViewFilter::CompleteAction)

// What opening a file means, by the lower-cased text after the last "." of its name: "plot" a graph, "ocg" a
// compiled program to run, an import suffix data to import, anything else a text to edit.
ProjectViewFilter::CompleteAction classifyFile(const QString& path, const QStringList& importSuffixes);
