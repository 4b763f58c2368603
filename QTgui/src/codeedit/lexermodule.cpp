// The one lexer module of the language and the catalogue that lists it.
// Not the editing component's own lexer library: the language's lexer object runs as a container lexer.
#include "codeedit/lexermodule.h"

#include "codeedit/lexer/lexerorvex.h"

#include <cstring>
#include <memory>

namespace {
constexpr int OrvexLanguageId = 199;
}

const OrvexLexerModule lmORVEX{OrvexLanguageId, "orvex", &LexerORVEX::create};

QStringList OrvexLexerModule::wordListDescriptions() const
{
    std::unique_ptr<LexerORVEX, void (*)(LexerORVEX*)> core(factory(), [](LexerORVEX* l) { l->Release(); });
    return QString::fromLatin1(core->DescribeWordListSets()).split('\n');
}

const OrvexLexerModule* findLexerModule(int language) { return language == lmORVEX.language ? &lmORVEX : nullptr; }

const OrvexLexerModule* findLexerModule(const char* name)
{
    return name && std::strcmp(name, lmORVEX.name) == 0 ? &lmORVEX : nullptr;
}
