// Text boxes: setters that restyle, the style sheet, the LaTeX picture, sizes, export painting,
// settings and the label record. Not the LaTeX renderer (texengine.cpp).
#include "scene/ovgraphtextitem.h"

#include "graphrecords.h"

#include "scene/scenejson.h"
#include "scene/texengine.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <climits>

using namespace SceneJson;

// The build stops if the two numbers drift apart; the interpreter is stored in label records as
// this number.
static_assert(OVGraphTextItem::PlainText == PLOT_TEXT_PLAIN);

// The position in this list is the border style number kept in borderStyle_ and in records, so a
// new name belongs at the end. Style sheets get the name in lower case.
const QStringList OVGraphTextItem::CSS_BORDER_STYLES = {"None",   "Solid",  "Dotted", "Dashed", "Dot-dash", "Dot-dot-dash",
                                                        "Double", "Groove", "Ridge",  "Inset",  "Outset"};

namespace {

// The smallest side of a text box.
constexpr int TEXT_MIN_SIDE = 20;
// Each origin has three positions, 0 to 2.
constexpr int LAST_ORIGIN = 2;
constexpr int FULL_PERCENT = 100;

// Limits the result to what setAlphaF accepts: 150 percent gives 1.0 and a negative value 0.0.
double alphaOf(int opacity) { return std::clamp(opacity / 100.0, 0.0, 1.0); }

// Turns a property key into its style sheet name, backgroundColor into background-color. It
// returns after the first capital, so a key with two capitals would keep the second.
QString hyphenated(const QString& name) {
    for (int i = 1; i < name.size(); ++i)
        if (name[i].isUpper()) return name.left(i) + '-' + name[i].toLower() + name.mid(i + 1);
    return name;
}

// Expects exactly one of these horizontal flags. Zero or a combination of flags gives an empty
// value.
QString cssAlignment(int a) {
    switch (a) {
    case Qt::AlignLeft: return "left";
    case Qt::AlignRight: return "right";
    case Qt::AlignHCenter: return "center";
    case Qt::AlignJustify: return "justify";
    default: return {};
    }
}

// The off-screen item that measures the natural size of texts, shared by all boxes.
QGraphicsTextItem& measuringItem() {
    // Built at the first call and never deleted, so no destructor of it runs after the application
    // object is gone. Being shared, it still holds the font and text of the last box measured.
    static auto* item = new QGraphicsTextItem;
    return *item;
}

} // namespace

OVGraphTextItem::OVGraphTextItem(QWidget* parent) : QTextEdit(parent) {
    // No visible caret at first; OVProxyWidget::handleModeChange shows it when the scene leaves
    // the layout mode.
    setCursorWidth(0);
    setAcceptRichText(false);
    setReadOnly(true);
    setAutoFormatting(QTextEdit::AutoNone);
    setMinimumSize(TEXT_MIN_SIDE, TEXT_MIN_SIDE);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Also builds the first style sheet.
    setAlignmentKey(1);
    update();
}

// The renderer is a child of this widget too. Deleting it here takes it off the child list, so Qt
// does not delete it a second time.
OVGraphTextItem::~OVGraphTextItem() { delete svgRenderer_; }

bool OVGraphTextItem::eventFilter(QObject* object, QEvent* event) { return QTextEdit::eventFilter(object, event); }

// A key is a position among the sorted names and is what a record stores, so adding a name to the
// map can shift the meaning of saved keys.
int OVGraphTextItem::alignmentOfKey(int key) {
    const QList<Qt::Alignment> values = GfxWindow::ALIGN_MAP.values(); // in the names' sorted order
    return key >= 0 && key < values.size() ? int(values[key]) : 0;
}

QString OVGraphTextItem::styleSheetFor(const QColor& bg, int opacity, int borderStyle, int borderWidth,
                                       const QColor& border, const QColor& text, int alignment) {
    QMap<QString, QString> properties; // sorted by name, the order of the sheet
    // The alpha comes from the opacity percent and not from bg: white at 50 percent gives
    // rgba(255, 255, 255, 127).
    properties["backgroundColor"] = QStringLiteral("rgba(%1, %2, %3, %4)")
                                        .arg(bg.red()).arg(bg.green()).arg(bg.blue()).arg(int(opacity / 100.0 * 255));
    // value() returns an empty string for an index outside the list, where the [] operator would
    // fail.
    properties["borderStyle"] = CSS_BORDER_STYLES.value(borderStyle).toLower();
    properties["borderWidth"] = QStringLiteral("%1px").arg(borderWidth);
    properties["borderColor"] = colorText(border);
    properties["color"] = colorText(text);
    properties["textAlign"] = cssAlignment(alignment);
    QString sheet;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        sheet += QStringLiteral("%1: %2;").arg(hyphenated(it.key()), it.value());
    return sheet;
}

// The common last step of the setters that change the look. The LaTeX picture is made again here
// because font and colour are part of the picture, which a style sheet cannot change. Fields must
// be stored before the call, since everything is read from them.
void OVGraphTextItem::buildStyleSheet() {
    const int a = alignmentOfKey(alignmentKey_);
    alignParagraphs(Qt::Alignment(a));
    if (interpreter_ == LaTeXText) renderLatex();
    setStyleSheet(styleSheetFor(bgColor_, opacity_, borderStyle_, borderWidth_, borderColor_, color_, a));
}

// Every paragraph in one edit: the document is laid out once, whatever its length.
void OVGraphTextItem::alignParagraphs(Qt::Alignment alignment) {
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merging changes only the alignment and leaves other paragraph properties, such as margins
    // from HTML, as they are.
    all.mergeBlockFormat(format);
}

// Sets svgSize_ to the picture's natural size times the engine's ratio, rounded to whole pixels:
// 101 by 20 at a ratio of 1.5 becomes 152 by 30.
void OVGraphTextItem::renderLatex() {
    if (!svgRenderer_) {
        svgRenderer_ = new QSvgRenderer(this); // still pictures: Qt 5 animates only when asked
    }
    const TeXEngine& engine = TeXEngine::instance();
    const QByteArray svg = engine.TeX2SVG(text_, font(), color_);
    if (!svg.isEmpty() && svgRenderer_->load(svg)) {
        const QSizeF s = QSizeF(svgRenderer_->defaultSize()) * engine.dpiRatio();
        svgSize_ = QSizeF(qRound(s.width()), qRound(s.height()));
    } else {
        // An empty result or one that fails to load still leaves a valid size. With the default
        // margin of 5, size() then returns 11 by 11.
        svgSize_ = QSizeF(1, 1);
    }
}

void OVGraphTextItem::showText() {
    // The qualified call matters: the override would find the text equal to text_ and return
    // without filling the document. In LaTeX mode the document is emptied, because paintEvent
    // draws the picture instead.
    if (interpreter_ == HtmlText) QTextEdit::setHtml(text_);
    else if (interpreter_ == PlainText) setPlainText(text_);
    else clear();
}

void OVGraphTextItem::setHtml(const QString& text) {
    // Unchanged text costs no new layout or LaTeX run.
    if (text == text_) return;
    text_ = text;
    // a text box draws its first characters only, whoever made it: its layout grows faster than its length
    int characters = 0, end = 0;
    // Counts characters, not UTF-16 units: a low surrogate adds nothing, so a pair is never cut in
    // half. With a limit of 3, the text a, one surrogate pair, b, c stops at c with end at 4,
    // which keeps a, the pair and b.
    for (; end < text_.size(); ++end)
        if (!text_.at(end).isLowSurrogate() && characters++ == int(GRAPH_TEXT_BOX_MAX)) break;
    text_.truncate(end);
    showText();
    buildStyleSheet();
}

void OVGraphTextItem::setInterpreter(int interpreter) {
    // Stored first because both calls below choose their path by it. The text is shown again from
    // text_, since the document may be empty or hold another form of it.
    interpreter_ = interpreter;
    showText();
    buildStyleSheet();
}

void OVGraphTextItem::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    buildStyleSheet();
}

void OVGraphTextItem::setBorderColor(const QColor& c) {
    if (c == borderColor_) return;
    borderColor_ = c;
    buildStyleSheet();
}

void OVGraphTextItem::setBGColor(const QColor& c) {
    // bgColor_ carries the alpha of the opacity, so at 50 percent the same colour passed in opaque
    // counts as different and the sheet is built again with the same look.
    if (c == bgColor_) return;
    bgColor_ = c;
    // Any alpha in c is dropped; renderCustom fills with bgColor_ directly and needs the alpha of
    // the opacity in it.
    bgColor_.setAlphaF(alphaOf(opacity_));
    buildStyleSheet();
}

// Stores without building the sheet, keeping the number and the alpha of bgColor_ in step. The
// caller builds the sheet afterwards.
void OVGraphTextItem::storeOpacity(int opacity) {
    opacity_ = opacity;
    bgColor_.setAlphaF(alphaOf(opacity_));
}

void OVGraphTextItem::setOpacity(int opacity) {
    if (opacity == opacity_) return;
    storeOpacity(opacity);
    buildStyleSheet();
}

void OVGraphTextItem::storeBorderStyle(int style) {
    // A number outside the list moves to the nearest end: -1 becomes 0, and 11 becomes 10.
    borderStyle_ = std::clamp(style, 0, int(CSS_BORDER_STYLES.size()) - 1);
}

void OVGraphTextItem::setBorderStyle(int style) {
    if (style == borderStyle_) return;
    storeBorderStyle(style);
    buildStyleSheet();
}

void OVGraphTextItem::setBorderWidth(int width) {
    if (width == borderWidth_) return;
    borderWidth_ = width;
    buildStyleSheet();
}

void OVGraphTextItem::setTextFont(const QString& description) {
    QFont f;
    // A description that cannot be parsed leaves the present font in place.
    if (f.fromString(description) && f != font()) setFont(f);
    buildStyleSheet();
}

void OVGraphTextItem::setAlignmentKey(int key) {
    // A key outside the table falls back to 0, unlike the origin setters below, which ignore a bad
    // value and keep the old one.
    alignmentKey_ = key >= 0 && key < GfxWindow::ALIGN_MAP.size() ? key : 0;
    buildStyleSheet();
}

void OVGraphTextItem::setOriginHorizontalPosition(int p) {
    if (p >= 0 && p <= LAST_ORIGIN) originHorizontal_ = p;
}

void OVGraphTextItem::setOriginVerticalPosition(int p) {
    if (p >= 0 && p <= LAST_ORIGIN) originVertical_ = p;
}

// Hides QWidget::size(), which is not virtual, so code holding a QWidget pointer still gets the
// widget's real size. A picture of 120 by 30 with margin 5 gives 130 by 40.
QSize OVGraphTextItem::size() const {
    if (interpreter_ == LaTeXText && !text_.isEmpty())
        return svgSize_.toSize() + QSize(2 * margin_, 2 * margin_);
    return QWidget::size();
}

// Text is measured without a wrapping width, so a line is as long as its content, whatever the
// box's present width.
QSize OVGraphTextItem::sizeHint() const {
    if (text_.isEmpty()) return QTextEdit::sizeHint();
    if (interpreter_ == LaTeXText) return size();
    QGraphicsTextItem& m = measuringItem();
    // Must be set at each call, as another box may have left its own font in the shared item.
    m.setFont(font());
    if (interpreter_ == HtmlText) m.setHtml(text_);
    else m.setPlainText(text_);
    return m.boundingRect().size().toSize();
}

void OVGraphTextItem::paintEvent(QPaintEvent* event) {
    if (interpreter_ != LaTeXText) {
        QTextEdit::paintEvent(event);
        return;
    }
    if (!svgRenderer_) return;
    // A QTextEdit shows its content on the viewport, a child widget, so the painter has to open
    // there and not on the box itself.
    QPainter painter(viewport());
    // Places the picture where the document's text would begin.
    const double m = document()->documentMargin();
    painter.translate(m, m);
    svgRenderer_->render(&painter, QRectF(QPointF(0, 0), svgSize_));
}

void OVGraphTextItem::renderCustom(QPainter* painter, const QPointF& topLeft) {
    painter->save();
    // Takes the widget's real size, not size(), so a LaTeX box is filled and framed as large as it
    // stands on screen.
    const QRectF r(topLeft, QSizeF(QWidget::size()));
    if (opacity_ != 0) painter->fillRect(r, bgColor_);
    // A second save for the shift to the box's corner. It is undone before the frame, because r is
    // in the painter's outer coordinates.
    painter->save();
    painter->translate(r.topLeft());
    if (interpreter_ != LaTeXText) {
        // The document is drawn directly here, without the widget's style sheet, so the text
        // colour has to go in through the palette, for all three groups. Colours set inside the
        // HTML still win.
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            context.palette.setBrush(group, QPalette::Text, QBrush(color_, Qt::SolidPattern));
        document()->documentLayout()->draw(painter, context);
    } else if (svgRenderer_ && svgSize_.isValid()) {
        const double m = document()->documentMargin();
        painter->translate(m, m);
        svgRenderer_->render(painter, QRectF(QPointF(0, 0), svgSize_));
    }
    painter->restore();
    // Width 0 needs NoPen, since Qt would draw such a pen one pixel wide.
    QPen pen(borderColor_, borderWidth_, borderWidth_ != 0 ? Qt::PenStyle(borderStyle_) : Qt::NoPen, Qt::SquareCap,
             Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(borderWidth_ / 2.0, borderWidth_ / 2.0, 0, 0));
    painter->restore();
}

void OVGraphTextItem::applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) {
    switch (field) {
    case GfxWindow::BorderStyle:
        if (value.toInt() != borderStyle_) {
            storeBorderStyle(value.toInt());
            buildStyleSheet();
        }
        break;
    case GfxWindow::BorderWidth: setBorderWidth(value.toInt()); break;
    case GfxWindow::BorderColor: setBorderColor(QColor(value.toString())); break;
    case GfxWindow::FillColor: setBGColor(QColor(value.toString())); break;
    case GfxWindow::FillOpacity: setOpacity(value.toInt()); break;
    case GfxWindow::TextFont: setTextFont(value.toString()); break;
    case GfxWindow::TextColor: setColor(QColor(value.toString())); break;
    case GfxWindow::TextAlignment: setAlignmentKey(value.toInt()); break;
    case GfxWindow::TextInterpreter: setInterpreter(value.toInt()); break;
    case GfxWindow::TextContent: setHtml(value.toString()); break;
    case GfxWindow::TextOriginHorizontalPosition: setOriginHorizontalPosition(value.toInt()); break;
    case GfxWindow::TextOriginVerticalPosition: setOriginVerticalPosition(value.toInt()); break;
    default: break;
    }
    update();
}

void OVGraphTextItem::readJson(const QJsonObject& o) {
    setColor(readColor(o, "textColor"));
    QFont f;
    // Here an unreadable font resets the box to the default font, while setTextFont keeps the old
    // one.
    if (f.fromString(readString(o, "textFont"))) setFont(f);
    else setFont(QFont());
    if (const int v = readInt(o, "opacity", 0, 0, FULL_PERCENT); v != opacity_) {
        storeOpacity(v);
        buildStyleSheet();
    }
    if (const int v = readInt(o, "borderStyle", 0, 0, int(CSS_BORDER_STYLES.size()) - 1); v != borderStyle_) {
        storeBorderStyle(v);
        buildStyleSheet();
    }
    if (const int v = readInt(o, "borderWidth", 0, 0, MAX_PIXEL_SIZE); v != borderWidth_) {
        borderWidth_ = v;
        buildStyleSheet();
    }
    setBorderColor(readColor(o, "borderColor"));
    setBGColor(readColor(o, "bgColor"));
    // The wide limit only bars negative numbers; setAlignmentKey checks against the size of the
    // table.
    setAlignmentKey(readInt(o, "align", 0, 0, INT_MAX));
    // A record without this key leaves the interpreter alone; the two origins below work the same
    // way.
    if (o.contains("interpreter"))
        if (const int v = readInt(o, "interpreter", interpreter_, HtmlText, LaTeXText); v != interpreter_) setInterpreter(v);
    if (o.contains("originHorizontalPosition"))
        setOriginHorizontalPosition(readInt(o, "originHorizontalPosition", originHorizontal_, 0, LAST_ORIGIN));
    if (o.contains("originVerticalPosition"))
        setOriginVerticalPosition(readInt(o, "originVerticalPosition", originVertical_, 0, LAST_ORIGIN));
    // Comes last, so the text is laid out once with the final font, colours and interpreter.
    setHtml(readString(o, "text"));
}

void OVGraphTextItem::writeJson(QJsonObject& o) {
    o.insert("textColor", colorText(color_));
    o.insert("textFont", font().toString());
    o.insert("opacity", opacity_);
    o.insert("borderStyle", borderStyle_);
    o.insert("borderWidth", borderWidth_);
    o.insert("borderColor", colorText(borderColor_));
    o.insert("bgColor", colorText(bgColor_));
    o.insert("align", alignmentKey_);
    o.insert("interpreter", interpreter_);
    o.insert("originHorizontalPosition", originHorizontal_);
    o.insert("originVerticalPosition", originVertical_);
    // toHtml returns the stored source and not the document's HTML, so plain and LaTeX text is
    // saved as it was set, after the cut to the maximum length.
    o.insert("text", toHtml());
}
