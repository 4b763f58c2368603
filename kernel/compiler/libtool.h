// The library tool's index rewriting: the path switch of source-file lines, the head copy up to
// the renewed file's section, the merge of the rest, the file list and the switch report.
// Not the lib statement's handler (which compiles in a scratch workspace) nor the index reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Workspace;
struct ExecState;

// One rewrite of an index: the new lines so far (in the temporary file) and where the old
// index's rest starts.
struct LibRewrite {
    std::string indexPath;
    std::string tempPath;
    std::vector<std::string> oldLines; // the old index, line ends removed
    size_t resume = 0;                 // first old line the merge copies
    bool created = false;              // the index was made by this statement
    std::string compileName;           // the source to compile, "" for none
};

// The lines of a text file without their CR LF or LF ends; false when it does not open.
bool libReadLines(const std::string& path, std::vector<std::string>* lines);
// A source-file line under the path switch (the case of the names kept).
std::string libSwitchPath(Workspace* ws, ExecState* st, int32_t flags, const std::string& line);
// Copies the index into the temporary file up to the source's section (algorithm of the head);
// false after a reported failure (a created index is then deleted again).
bool libUpdateHead(Workspace* ws, ExecState* st, int32_t flags, const std::string& source, bool renew,
                   LibRewrite* rw);
// Appends the rest of the old index (after an empty line when asked) and copies the temporary
// file over the index; false after a reported failure.
bool libMergeRest(Workspace* ws, ExecState* st, int32_t flags, bool emptyLineFirst, LibRewrite* rw);
// The source files an index lists (the source name in place of a listed one of the same file
// part); only the source name when the index does not open.
std::vector<std::string> libReadFileList(Workspace* ws, const std::string& source, const std::string& indexPath);
// "Path switch:  ..." and, when asked, "Type switch:  ...".
void libPrintSwitches(int32_t flags, bool withType);
