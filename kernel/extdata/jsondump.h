// JSON writing: matrices, string arrays and dataframes as JSON text through nlohmann JSON.
// Not the reading side (jsonparse.h).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

constexpr int32_t JSON_CELL_TEXT_LEN = 64;     // buffer of a dataframe cell's text
constexpr int32_t JSON_MISSING_TEXT_MAX = 63;  // characters of the missing-value text used
// Deepest nesting of arrays and objects read: the library's writer recurses once per level.
constexpr int32_t JSON_MAX_DEPTH = 1000;

// Parses one JSON document strictly; throws on invalid text and on nesting past JSON_MAX_DEPTH.
nlohmann::json jsonParseDocument(const std::string& text);

// A library exception in the system's words: without the library's tag, a parse error with its byte offset.
std::string jsonErrorText(const std::exception& ex);

// The JSON value of a text cell: parsed JSON when it begins with '[' or '{' and parses, else a string.
void jsonParseText(nlohmann::json& out, const char* text);

// Fills result with the JSON text of value as a string and returns 0; otherwise 781 (no metadata
// record) or 738, for 738 with the library's message as a string in result.
int32_t jsonDumpValue(Workspace* ws, ValueCell* value, ValueCell* result, int32_t indent);

// The library's serialisation of the system: given indent, blanks, UTF-8 as it is, invalid UTF-8 an error.
std::string jsonSerialize(const nlohmann::json& doc, int32_t indent);

// The end of the JSON built-ins, whose d arguments lie above their marker: on e = 0 the result takes
// the marker's place; otherwise e is reported naming the built-in and its first input, with the
// message a failure left in result.
int32_t jsonFinishCall(Workspace* ws, ExecState* st, int32_t op, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       int32_t d, int32_t e, ValueCell* result);
