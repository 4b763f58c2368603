// The QScintilla lexer object of the ORVEX language: styles, colours, fonts, papers, keyword sets, block words
// and the eleven properties, with the lexer core run from styleText over the editor's own text.
// Not the lexing rules (LexerORVEX) nor the editor that owns it.
#pragma once

#include <Qsci/qscilexercustom.h>

class LexerORVEX;

class QsciLexerORVEX : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum Property {
#define ORVEX_LEXER_PROPERTY(id, key, name, def) id,
#include "codeedit/lexer/lexerproperties.def"
#undef ORVEX_LEXER_PROPERTY
        PropertyCount
    };

    explicit QsciLexerORVEX(QObject* parent = nullptr);
    ~QsciLexerORVEX() override;

    const char* language() const override;
    const char* lexer() const override;
    QStringList autoCompletionWordSeparators() const override;
    const char* blockEnd(int* style = nullptr) const override;
    const char* blockStart(int* style = nullptr) const override;
    const char* blockStartKeyword(int* style = nullptr) const override;
    int braceStyle() const override;
    bool caseSensitive() const override;
    QColor defaultColor(int style) const override;
    bool defaultEolFill(int style) const override;
    QFont defaultFont(int style) const override;
    QColor defaultPaper(int style) const override;
    const char* keywords(int set) const override;
    QString description(int style) const override;
    void refreshProperties() override;
    const char* wordCharacters() const override;
    // The editing component's two style queries; reach them through lexerIsCommentStyle/lexerIsStringStyle.
    virtual bool isCommentStyle(int style) const;
    virtual bool isStringStyle(int style) const;

    void setEditor(QsciScintilla* editor) override;
    void styleText(int start, int end) override;

    bool propertyValue(Property p) const { return properties_[p]; }
    // The core behind this object, for the editor's own word lists and sub-styles.
    LexerORVEX& core() { return *core_; }

public slots:
    void setFoldAtElse(bool fold);
    void setFoldComments(bool fold);
    void setFoldCompact(bool fold);
    void setFoldPreprocessor(bool fold);
    void setStylePreprocessor(bool style);

protected:
    bool readProperties(QSettings& qs, const QString& prefix) override;
    bool writeProperties(QSettings& qs, const QString& prefix) const override;

private:
    void storeAndSend(Property p, bool value);
    void sendProperty(Property p);
    void feedCore(const char* name, const char* value);

    bool properties_[PropertyCount];
    LexerORVEX* core_;
};
