// The HTML editor widget: a QScintilla editor with the HTML lexer in the source-code font.
// Not a document editor: no file, no undo beyond the editor's own.
#include "gfx/htmleditorwidget.h"

#include "preferences/preferencesdata.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kEditorHeight = 300;
constexpr int kEditorFontPoints = 10;
constexpr int kLineNumberMargin = 0;
constexpr int kAllStyles = -1;

} // namespace

HtmlEditorWidget::HtmlEditorWidget(QWidget* parent)
    : QWidget(parent), editor_(new QsciScintilla), applyButton_(new QPushButton(QStringLiteral("&Apply")))
{
    editor_->setFixedHeight(kEditorHeight);
    editor_->setMarginWidth(kLineNumberMargin, 0);
    editor_->SendScintilla(QsciScintilla::SCI_SETHSCROLLBAR, 0);
    editor_->setWrapMode(QsciScintilla::WrapCharacter);
    auto* lexer = new QsciLexerHTML(editor_);
    lexer->setFont(PreferencesData::sourceCodeFont(kEditorFontPoints), kAllStyles);
    editor_->setLexer(lexer);
    applyButton_->setEnabled(false);
    connect(applyButton_, &QPushButton::clicked, this, &HtmlEditorWidget::editingFinished);
    connect(applyButton_, &QPushButton::clicked, this, &HtmlEditorWidget::disableApply);
    connect(editor_, &QsciScintilla::textChanged, this, &HtmlEditorWidget::enableApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_, 2, Qt::AlignTop);
    layout->addWidget(applyButton_, 1, Qt::AlignBottom);
}

void HtmlEditorWidget::setText(const QString& text)
{
    editor_->setText(text);
    disableApply();
}

QString HtmlEditorWidget::text() const { return editor_->text(); }

void HtmlEditorWidget::enableApply() { applyButton_->setEnabled(true); }

void HtmlEditorWidget::disableApply() { applyButton_->setEnabled(false); }
