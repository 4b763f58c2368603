// The read-only HTML pane of a page's "Error Output" dock: the page of the error blocks, file links
// that open the source at a line, copy, zoom and Escape. Not the blocks themselves (errorhtml.h).
#pragma once

#include <QTextBrowser>

class ErrorView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit ErrorView(QWidget* parent = nullptr);

    void appendHtml(const QString& fragment);
    void clearHtml();
    QString wrapHtml(const QString& body) const;
    QSize sizeHint() const override { return {600, 200}; }

    // The schemes handed to the desktop; others are not opened (a program's message makes the links).
    static bool isOpenableScheme(const QString& scheme);

signals:
    void escapePressed();
    void openFile(QString file, int line);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void handleLink(const QUrl& url);

private:
    bool handleKey(const QKeyEvent* key);

    double basePointSize;
};
