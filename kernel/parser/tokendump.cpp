// The developer dumps of the second parser's tokens: a numbered listing, and the erroneous tokens
// in their line's context.
#include "parser/tokendump.h"

#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/sysstate.h"
#include "parser/srcparse.h"

namespace {

// Turns the token records of a source text into readable text and prints it, either as a listing
// laid out by the recorded positions or as the erroneous tokens in their context. The print
// function scans and parses the text, lets one formatter fill a string from the result, frees the
// result and then writes the string. The formatters only read the records and append to the
// string.
void appendf(std::string& out, const char* format, long long a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a);
    out += buf;
}

void listing(const ScanResult& r, std::string& out) {
    const std::vector<TokenRecord>& tok = r.tokens;
    for (size_t i = 0; i < tok.size(); ++i) {
        const TokenRecord& t = tok[i];
        if (i == 0) {
            appendf(out, "%5d. ", t.startLine);
        } else {
            // Gaps are measured from the end of the previous token, so a token that spans several
            // lines causes no extra break after it.
            const TokenRecord& p = tok[i - 1];
            if (t.startLine != p.endLine) {
                out += "\n";
                if (t.startLine != p.endLine + 1) out += "\n";
                appendf(out, "%5d. ", t.startLine);
                for (int64_t c = 1; c < t.startColumn; ++c) out += "   ";
            } else if (t.startColumn != p.endColumn) {
                out += " ";
            }
        }
        out += t.text;
    }
    out += "\n\n";
}

void errorContext(const ScanResult& r, std::string& out) {
    const std::vector<TokenRecord>& tok = r.tokens;
    for (size_t i = 0; i < tok.size(); ++i) {
        const TokenRecord& t = tok[i];
        if (!t.error) continue;
        // The context grows both ways while neighbours share a line, so a token spanning lines
        // joins the tokens before and after it into one context.
        size_t first = i, last = i;
        while (first > 0 && tok[first].startLine == tok[first - 1].endLine) --first;
        while (last + 1 < tok.size() && tok[last + 1].startLine == tok[last].endLine) ++last;
        out += "\n[[ ";
        for (size_t k = first; k <= last; ++k) {
            if (k > first && tok[k].startColumn != tok[k - 1].endColumn) out += " ";
            out += tok[k].text;
        }
        out += " ]]";
        char buf[128];
        std::snprintf(buf, sizeof buf, "\n<<< [%lld:%lld-%lld:%lld] :: ERROR %lld :: [%d]'", (long long)t.startLine,
                      (long long)t.startColumn, (long long)t.endColumn - 1, (long long)i, (long long)t.error,
                      int(static_cast<signed char>(t.text[0])));
        out += buf;
        out += t.text;
        std::snprintf(buf, sizeof buf, "' (%lld) >>>\n", (long long)t.kind);
        out += buf;
    }
}

} // namespace

void srcPrintTokenDump(Workspace* ws, const char* text, size_t len, int32_t mode) {
    ScanResult* r = srcScanParse(nullptr, ws, "<buffer>", text, len);
    if (!r) return;
    std::string out;
    if (mode == SYS_DUMP_LISTING) listing(*r, out);
    else if (mode == SYS_DUMP_ERRORS) errorContext(*r, out);
    srcScanResultFree(r);
    // Another mode, or a text without errors in the error mode, leaves the string empty and prints
    // nothing.
    if (!out.empty()) writeOutputText(out.c_str());
}
