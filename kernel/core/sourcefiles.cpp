// The source-file table: names kept in byte order and compared exactly, ids in registration order.
// Not the compiler that registers files, nor the search paths.
#include "core/sourcefiles.h"

#include "base/paths.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

struct SourceFileNode {
    std::string name; // whole, at any length
    int32_t id;
};

struct SourceFileTable {
    std::mutex mutex;
    int32_t lastId = 0;
    std::vector<SourceFileNode> nodes; // ascending by name, letter case kept
};

namespace {


void copyBounded(char* buf, size_t size, const std::string& text) {
    if (!buf || size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// Copies the name of id into out; false when the table has no such id.
bool nameById(SourceFileTable* table, int32_t id, std::string& out) {
    if (!table) return false;
    std::lock_guard<std::mutex> lock(table->mutex);
    if (table->nodes.empty()) return false;
    if (id == 0) {
        out.clear();
        return true;
    }
    for (const SourceFileNode& node : table->nodes)
        if (node.id == id) {
            out = node.name;
            return true;
        }
    return false;
}

inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

SourceFileTable* srcFileTableCreate() { return new (std::nothrow) SourceFileTable(); }

void srcFileTableFree(SourceFileTable* table) { delete table; }

int32_t srcFileRegister(SourceFileTable* table, const char* name) {
    if (!table || !name) return 0;
    std::lock_guard<std::mutex> lock(table->mutex);
    auto it = table->nodes.begin();
    for (; it != table->nodes.end(); ++it) {
        int cmp = strcmp(name, it->name.c_str());
        if (cmp == 0) return it->id;
        if (cmp < 0) break;
    }
    try {
        table->nodes.insert(it, SourceFileNode{name, table->lastId + 1});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return ++table->lastId;
}

int32_t srcFileIdByName(SourceFileTable* table, const char* name) {
    if (!table || !name) return 0;
    std::lock_guard<std::mutex> lock(table->mutex);
    for (const SourceFileNode& node : table->nodes)
        if (node.name == name) return node.id;
    return 0;
}

int32_t srcFileNameById(SourceFileTable* table, int32_t id, char* buf, size_t size) {
    try {
        std::string name;
        if (!nameById(table, id, name)) return 1;
        copyBounded(buf, size, name);
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

void srcFileForEachNode(SourceFileTable* table, void (*fn)(void*, int32_t, const char*), void* context) {
    if (!table) return;
    std::lock_guard<std::mutex> lock(table->mutex);
    if (table->lastId == 0) return;
    for (const SourceFileNode& node : table->nodes) fn(context, node.id, node.name.c_str());
}

void srcFileDirById(SourceFileTable* table, int32_t id, char* buf, size_t size, int32_t quoted) {
    if (!buf || size == 0) return;
    try {
        std::string name;
        if (nameById(table, id, name)) copyBounded(buf, size, name);
        // Keep the directory with its separator; a bare name gets one.
        size_t len = strnlen(buf, size);
        size_t cut = len;
        while (cut > 0 && !isSeparator(buf[cut - 1])) --cut;
        if (cut > 0) buf[cut] = '\0';
        else if (len + 1 < size) {
            buf[len] = '/';
            buf[len + 1] = '\0';
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    pathQuoteEscaped(buf, size, quoted);
}

void pathQuoteEscaped(char* buf, size_t size, int32_t quoted) {
    if (!buf || size == 0) return;
    try {
        std::string path(buf, strnlen(buf, size < SRCFILE_LITERAL_PATH + 1 ? size : SRCFILE_LITERAL_PATH));
        pathToNative(path);
        if (path.empty() || path.back() != '/') path += '/';
        // What is left of backslashes and quotes is the home's or current folder's own name.
        std::string literal;
        for (char c : path) {
            if (c == '\\' || c == '"') literal += '\\';
            literal += c;
        }
        copyBounded(buf, size, quoted ? '"' + literal + '"' : literal);
    } catch (const std::bad_alloc&) {
        return;
    }
}
