// The catalogue entry of the language's lexer: found by id and name, its factory and word-list descriptions.
// Not the lexer itself.
#include <gtest/gtest.h>

#include "codeedit/lexer/lexerorvex.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "codeedit/lexermodule.h"

TEST(LexerModule, CatalogueListsTheLanguageBy199AndOrvex)
{
    EXPECT_EQ(findLexerModule(199), &lmORVEX);
    EXPECT_EQ(findLexerModule("orvex"), &lmORVEX);
    EXPECT_EQ(findLexerModule(3), nullptr);
    EXPECT_EQ(findLexerModule("cpp"), nullptr);
    EXPECT_EQ(findLexerModule(nullptr), nullptr);
    QsciLexerORVEX lexer;
    EXPECT_EQ(findLexerModule(lexer.lexer()), &lmORVEX); // the lexer object selects the module by name
    LexerORVEX* core = lmORVEX.factory();
    ASSERT_NE(core, nullptr);
    core->Release();
    EXPECT_EQ(lmORVEX.wordListDescriptions(),
              (QStringList{"Primary keywords and identifiers", "Secondary keywords and identifiers",
                           "Documentation comment keywords", "Global classes and typedefs",
                           "Preprocessor definitions", "Task marker and error marker keywords"}));
}
