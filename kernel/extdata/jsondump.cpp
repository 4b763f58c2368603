// __jsondump: a column of numbers, a column of strings or a dataframe as one JSON document.
// Not the reading side (jsonparse.cpp); nlohmann JSON builds and serialises the document.
#include "extdata/jsondump.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "extdata/exthandlers.h"
#include "extdata/exttext.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dftext.h"
#include "state/workspace.h"

using nlohmann::json;

namespace {

std::string missingText(const Workspace* ws) {
    const size_t n = strnlen(ws->missingPrint, sizeof ws->missingPrint);
    return std::string(ws->missingPrint, n < size_t(JSON_MISSING_TEXT_MAX) ? n : size_t(JSON_MISSING_TEXT_MAX));
}

json numberOrMissing(double x, const std::string& missing) { return std::isfinite(x) ? json(x) : json(missing); }

// The value of a dataframe cell: texts of text and date columns through jsonParseText, numbers as numbers.
json cellValue(Workspace* ws, ValueCell* df, const ColumnMetadata* r, uint64_t i, const std::string& missing) {
    const double x = static_cast<const double*>(df->data)[i];
    if (r->kind == DF_KIND_NUMBER) return numberOrMissing(x, missing);
    char buf[JSON_CELL_TEXT_LEN];
    const char* t = dfElementText(ws, df, i, 0, buf, JSON_CELL_TEXT_LEN);
    json v;
    jsonParseText(v, t ? t : missing.c_str());
    return v;
}

// 0, or 781 when the metainfo or a column record is missing.
int32_t dataframeDocument(Workspace* ws, ValueCell* df, const std::string& missing, json* doc) {
    const ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi) return ERR_METADATA_RECORD_MISSING;
    const int64_t rows = df->rows, cols = df->cols;
    std::vector<const ColumnMetadata*> recs(static_cast<size_t>(cols));
    for (int64_t j = 0; j < cols; ++j) {
        recs[size_t(j)] = dfSlotRecord(ws, mi, j);
        if (!recs[size_t(j)]) return ERR_METADATA_RECORD_MISSING;
    }
    auto name = [&](int64_t j) { return std::string(recs[size_t(j)]->name ? recs[size_t(j)]->name : ""); };
    if (cols == 1) {
        if (rows == 1) {
            (*doc)[name(0)] = cellValue(ws, df, recs[0], 0, missing);
            return 0;
        }
        json list = json::array();
        for (int64_t i = 0; i < rows; ++i) list.push_back(cellValue(ws, df, recs[0], uint64_t(i), missing));
        (*doc)[name(0)] = std::move(list);
        return 0;
    }
    json list = json::array();
    for (int64_t i = 0; i < rows; ++i) {
        json row = json::object();
        for (int64_t j = 0; j < cols; ++j) row[name(j)] = cellValue(ws, df, recs[size_t(j)], uint64_t(i * cols + j), missing);
        if (rows == 1) {
            *doc = std::move(row);
            return 0;
        }
        list.push_back(std::move(row));
    }
    *doc = std::move(list);
    return 0;
}

int32_t buildDocument(Workspace* ws, ValueCell* value, json* doc) {
    const std::string missing = missingText(ws);
    if (valIsDataframe(value)) return dataframeDocument(ws, value, missing, doc);
    *doc = json::array();
    if (valType(value) == VT_SCALAR) {
        doc->push_back(numberOrMissing(value->value, missing));
    } else if (valType(value) == VT_MAT) {
        const auto* d = static_cast<const double*>(value->data);
        for (int64_t i = 0; i < value->rows; ++i) doc->push_back(numberOrMissing(d[i], missing));
    } else {
        for (int64_t i = 0; i < value->rows; ++i) {
            const int64_t n = valStringElementLength(value, uint64_t(i));
            doc->push_back(std::string(valStringElement(value, uint64_t(i)), size_t(n > 0 ? n : 0)));
        }
    }
    return 0;
}

// A dataframe, a real one-column matrix (a scalar among them) or a one-column string array.
bool dumpable(const ValueCell* c) {
    if (valIsDataframe(c)) return c->data && !valIsEmpty(c);
    switch (valType(c)) {
    case VT_SCALAR: return !valIsComplex(c);
    case VT_MAT: return c->data && !valIsEmpty(c) && !valIsComplex(c) && c->cols == 1;
    case VT_STRARRAY: return c->data && c->cols == 1;
    default: return false;
    }
}

} // namespace

json jsonParseDocument(const std::string& text) {
    int32_t depth = 0;
    bool inString = false, escaped = false;
    for (const char ch : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > JSON_MAX_DEPTH)
                throw std::length_error("nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels");
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return json::parse(text);
}

std::string jsonErrorText(const std::exception& ex) {
    std::string text = ex.what();
    if (text.rfind("[json.exception.", 0) == 0) { // the library's tag: "[json.exception.kind.id] "
        const size_t close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    const auto* parse = dynamic_cast<const json::parse_error*>(&ex);
    if (!parse) return text;
    const size_t colon = text.find(": "); // "parse error at line L, column C: reason"
    const std::string reason = colon == std::string::npos ? text : text.substr(colon + 2);
    return "invalid JSON at byte " + std::to_string(parse->byte) + ": " + reason;
}

void jsonParseText(json& out, const char* text) {
    if (text[0] == '[' || text[0] == '{') {
        try {
            out = jsonParseDocument(text);
            return;
        } catch (...) {
        }
    }
    out = text;
}

std::string jsonSerialize(const json& doc, int32_t indent) {
    return doc.dump(indent < 0 ? -1 : indent, ' ', false, json::error_handler_t::strict);
}

int32_t jsonDumpValue(Workspace* ws, ValueCell* value, ValueCell* result, int32_t indent) {
    try {
        json doc = json::object();
        if (int32_t e = buildDocument(ws, value, &doc)) return e;
        const std::string text = jsonSerialize(doc, indent);
        return extSetStringBytes(result, text.data(), text.size()) ? ERR_NOMEM : 0;
    } catch (const std::exception& ex) {
        const std::string text = jsonErrorText(ex);
        if (extSetStringBytes(result, text.data(), text.size())) *result = ValueCell{};
        return ERR_JSON_PARSE_ERROR;
    } catch (...) {
        return ERR_JSON_PARSE_ERROR;
    }
}

int32_t jsonFinishCall(Workspace* ws, ExecState* st, int32_t op, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       int32_t d, int32_t e, ValueCell* result) {
    if (e == 0) {
        for (int32_t k = top; k > top - d; --k) valRelease(ws, &stack[k]);
        stack[top - d] = *result;
        return top - d;
    }
    ValueCell* first = &stack[top - d + 1];
    if (valType(result) == VT_STRING && result->data) {
        const std::string message(static_cast<const char*>(result->data));
        std::free(result->data);
        return vmIntrinsicErrorf(st, op, first, d, stack, freed, top, e, "%s", message.c_str());
    }
    return vmIntrinsicError(st, op, first, d, stack, freed, top, e);
}

int32_t intr___jsondump(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    constexpr int32_t op = int32_t(OPC_JSONDUMP_PRIV);
    const int32_t d = valFindArgMarker(1, 2, op, frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t k = top - d + 1; k <= top; ++k)
        if (stack[k].flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* value = &stack[top - d + 1];
    if (!dumpable(value)) return vmIntrinsicError(st, op, value, d, stack, freed, top, ERR_ARGUMENT_MUST_DATAFRAME);
    int32_t indent = -1;
    if (d == 2) {
        int32_t e;
        const double x = valAsDouble(&stack[top], &e);
        if (e) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        const double r = std::round(x);
        indent = r >= 0 && r <= double(INT32_MAX) ? int32_t(r) : -1; // NaN and negatives: one line
    }
    ValueCell result{};
    const int32_t e = jsonDumpValue(ws, value, &result, indent);
    return jsonFinishCall(ws, st, op, stack, freed, top, d, e, &result);
}
