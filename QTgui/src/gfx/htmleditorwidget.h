// The rich-text editor of a graph text item: an HTML source editor and its Apply button.
// Not the text item: the graph settings tree reads text() on editingFinished.
#pragma once

#include <QWidget>

class QPushButton;
class QsciScintilla;

class HtmlEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlEditorWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

signals:
    void editingFinished();

public slots:
    void enableApply();
    void disableApply();

private:
    QsciScintilla* editor_;
    QPushButton* applyButton_;
};
