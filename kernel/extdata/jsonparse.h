// JSON reading: a key path into a JSON document and the conversion of what it names into a scalar,
// a string, the missing value or a dataframe of number and category columns. Not the writer (jsondump.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct Workspace;
struct ValueCell;
struct StrIntHash;

constexpr int32_t JSON_MODE_NONE = -1;    // the values decide the column kinds
constexpr int32_t JSON_MODE_NUMBERS = 1;  // every string reads as a number
constexpr int32_t JSON_MODE_CATEGORY = 2; // every column of objects or arrays is a category column

// How strings and columns are read: the numeric mode and the keys whose strings are numbers (or null).
struct JsonReadMode {
    int32_t mode = JSON_MODE_NONE;
    const StrIntHash* numericKeys = nullptr;
};

// Parses text, walks the keys and converts what they name into result: 0; 738 with a message
// string in result; 30 out of memory.
int32_t jsonExtractKeys(const std::string& text, const std::vector<std::string>& keys, const JsonReadMode& how,
                        Workspace* ws, ValueCell* result);
// An object: the missing value, the array of its single member, or a one-row dataframe. 0 or 30.
int32_t jsonValueFromElement(const nlohmann::json& object, const JsonReadMode& how, Workspace* ws, ValueCell* result);
// A non-empty array: a dataframe laid out by its first element. 0 or 30.
int32_t jsonValuesFromArray(const nlohmann::json& array, const std::string& baseName, const JsonReadMode& how,
                            Workspace* ws, ValueCell* result);
