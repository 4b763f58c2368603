// Text boxes of the scene: HTML, plain or LaTeX text with a style sheet rebuilt after every
// change, export painting, text settings and the label record. Not their placement (ovproxywidget.h).
#pragma once

#include "windows/gfxwindow.h"

#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QSizeF>
#include <QTextEdit>

class QSvgRenderer;

class OVGraphTextItem : public QTextEdit {
    Q_OBJECT
public:
    static const QStringList CSS_BORDER_STYLES;
    enum Interpreter { HtmlText = 0, PlainText = 1, LaTeXText = 2 };

    explicit OVGraphTextItem(QWidget* parent = nullptr);
    ~OVGraphTextItem() override;

    QColor color() const { return color_; }
    QColor bgColor() const { return bgColor_; }
    QColor borderColor() const { return borderColor_; }
    int borderStyle() const { return borderStyle_; }
    int borderWidth() const { return borderWidth_; }
    int opacity() const { return opacity_; }
    int interpreter() const { return interpreter_; }
    int alignmentKey() const { return alignmentKey_; }
    int margin() const { return margin_; }
    int horizontalOriginPosition() const { return originHorizontal_; }
    int verticalOriginPosition() const { return originVertical_; }
    QFont textFont() const { return font(); }
    QSizeF svgSize() const { return svgSize_; }

    void setColor(const QColor& c);
    void setBorderColor(const QColor& c);
    void setBGColor(const QColor& c);
    void setOpacity(int opacity);
    void setBorderStyle(int style);
    void setBorderWidth(int width);
    void setTextFont(const QString& description);
    void setAlignmentKey(int key);
    void setMargin(int margin) { margin_ = margin; }
    void setOriginHorizontalPosition(int p);
    void setOriginVerticalPosition(int p);
    void setInterpreter(int interpreter);

    virtual QString toHtml() const { return text_; }
    virtual void setHtml(const QString& text);
    // The LaTeX picture with its margin, else the widget's size.
    virtual QSize size() const;
    QSize sizeHint() const override;
    bool eventFilter(QObject* object, QEvent* event) override;

    void renderCustom(QPainter* painter, const QPointF& topLeft);
    void applySetting(GfxWindow::GraphSettingsField field, const QVariant& value);
    void readJson(const QJsonObject& object);
    void writeJson(QJsonObject& object);

    // The style sheet of the given look; alignment is a Qt::Alignment value.
    static QString styleSheetFor(const QColor& bg, int opacity, int borderStyle, int borderWidth, const QColor& border,
                                 const QColor& text, int alignment);
    // The alignment that key names in GfxWindow::ALIGN_MAP (0 when the table is empty).
    static int alignmentOfKey(int key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildStyleSheet();
    void showText();
    void alignParagraphs(Qt::Alignment alignment);
    void renderLatex();
    void storeBorderStyle(int style);
    void storeOpacity(int opacity);

    QString text_;
    int opacity_ = 0;
    int borderStyle_ = 0;
    int borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
    QColor bgColor_ = Qt::white;
    QColor color_ = Qt::black;
    int alignmentKey_ = 1;
    int margin_ = 5;
    int interpreter_ = HtmlText;
    int originHorizontal_ = 0;
    int originVertical_ = 0;
    QSvgRenderer* svgRenderer_ = nullptr; // owned
    QSizeF svgSize_;
};
