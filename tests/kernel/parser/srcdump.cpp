// Text dumps of the source scanner's records.
#include "srcdump.h"

// Turns scan records into lines of text; srcDumpText scans a buffer, dumps each record through
// srcDumpRecord and adds lines for the newIsFirst flag and a failure. Quotes inside a token's text
// are not escaped.
std::string srcDumpRecord(const TokenRecord& rec, bool positions) {
    std::string line = std::to_string(rec.kind) + " " + std::to_string(rec.error) + " \"" + rec.text + "\"";
    if (positions)
        line += " " + std::to_string(rec.startLine) + ":" + std::to_string(rec.startColumn) + "-" +
                std::to_string(rec.endLine) + ":" + std::to_string(rec.endColumn);
    return line;
}

std::vector<std::string> srcDumpText(const std::string& text, bool positions) {
    std::vector<std::string> lines;
    ScanResult* r = srcScan(nullptr, "<buffer>", text.c_str(), text.size());
    if (!r) return {"out of memory"};
    for (const TokenRecord& t : r->tokens) lines.push_back(srcDumpRecord(t, positions));
    if (r->newIsFirst) lines.push_back("newIsFirst");
    if (r->failure) lines.push_back("failure " + std::to_string(r->failure) + " " + r->failureText);
    // Freed last, since the records are read until here; the lines hold their own copies.
    srcScanResultFree(r);
    return lines;
}
