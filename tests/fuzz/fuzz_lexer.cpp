// Fuzz target: the language's lexer core over arbitrary bytes.
// Input: a byte of property switches, the text up to a NUL, then operations: lex or fold a range (any start
// and length, also past the end), change a property or a word list, or shorten the text between runs.
// The accessor's bounds and the sanitizers catch any read outside the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codeedit/lexer/lexerorvex.h"
#include "fuzzinput.h"

namespace {

const char* const switches[] = {"lexer.orvex.allow.dollars",        "lexer.orvex.escape.sequence",
                                "lexer.orvex.triplequoted.strings", "lexer.orvex.hashquoted.strings",
                                "lexer.orvex.backquoted.strings",   "styling.within.preprocessor",
                                "fold.compact",                     "lexer.orvex.update.preprocessor"};
constexpr int SwitchCount = int(sizeof switches / sizeof switches[0]);
constexpr int OperationLimit = 64; // enough to mix every operation; keeps one input fast

void fuzzLexOperation(LexerORVEX& lx, LexTextDocument& doc, FuzzInput& in)
{
    const uint8_t op = in.byte() % 5;
    const auto start = LexPosition(int32_t(in.word()) % (doc.length() + 8) - 4);
    const auto length = LexPosition(int32_t(in.word()) % (doc.length() + 8) - 2);
    const int initStyle = in.byte();
    switch (op) {
    case 0: lx.Lex(start, length, initStyle, doc); break;
    case 1: lx.Fold(start, length, initStyle, doc); break;
    case 2: lx.PropertySet(switches[in.byte() % SwitchCount], in.byte() & 1 ? "1" : "0"); break;
    case 3: lx.WordListSet(in.byte() % 7, in.shortText(24).c_str()); break;
    default: doc.setText(doc.text().substr(0, size_t(std::max(0, start)) % (doc.text().size() + 1))); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    LexerORVEX* lx = LexerORVEX::create();
    const uint8_t on = in.byte();
    for (int i = 0; i < SwitchCount; ++i) lx->PropertySet(switches[i], (on >> i) & 1 ? "1" : "0");
    lx->PropertySet("fold", "1");
    lx->WordListSet(0, "if endif proc endp");
    lx->WordListSet(2, "param");
    lx->WordListSet(5, "todo");
    LexTextDocument doc(in.text('\0'));
    lx->Lex(0, doc.length(), 0, doc);
    for (int i = 0; i < OperationLimit && !in.empty(); ++i) fuzzLexOperation(*lx, doc, in);
    for (LexPosition p = 0; p < doc.length(); ++p)
        if (doc.styleAt(p) > 255) abort();
    lx->Release();
    return 0;
}
