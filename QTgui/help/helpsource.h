// The help pages' source format: one group file of pages in a small Markdown subset, parsed into
// pages, sections, blocks and examples with the line each came from. Not the HTML (helphtml.h).
//
// A group file:
//   # Group title                      first line; paragraphs up to the first page introduce the group
//   ## name                            a page, named as the help index looks it up (lower case)
//   Summary: one line                  required, right after the page's heading
//   Index: word, word                  optional: further index words that open this page
//   ### Forms | Description | Arguments | Results | Errors | Settings | Examples | See also
// Blocks inside a section: paragraphs, "- " lists (continued by indented lines), "|" tables and
// ``` fenced code. In Examples, a ```ovs block is a program and the ```out block after it its exact
// standard output; "```ovs norun" is shown but never run. An Errors item "- 39: when ..." names an
// entry of the error table, whose text the page shows.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace helpsrc {

enum class BlockKind { Paragraph, List, Table, Code, Example };

struct Example {
    std::string program;  // the program's text, each line ending in "\n"
    std::string output;   // its expected standard output
    bool run = true;      // false for "norun"
    int line = 0;         // line of the program's fence
    int outputFirst = 0;  // first line of the output's text (the line after its fence)
    int outputEnd = 0;    // line of the output's closing fence
};

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    std::vector<std::string> items;  // paragraph: its text; list: one item each; table: cells row by row
    int columns = 0;                 // table: cells per row
    Example example;                 // Code: program holds the text; Example: the whole example
};

struct Section {
    std::string title;
    std::vector<Block> blocks;
};

struct Page {
    std::string name;
    std::string summary;
    std::vector<std::string> index;  // further index words
    std::vector<Section> sections;   // in the order of SECTION_TITLES
    int line = 0;
};

struct Group {
    std::string id;     // the file's base name: "linalg" for linalg.md
    std::string title;
    std::vector<Block> intro;
    std::vector<Page> pages;
};

// The error table: number to text.
using ErrorTexts = std::map<int, std::string>;

// Section titles in the order a page must give them; those marked required must be present.
struct SectionRule {
    const char* title;
    bool required;
};
extern const std::vector<SectionRule> SECTION_TITLES;

// Parses one group file; on failure returns false with "file:line: message" in error.
bool parseGroup(const std::string& text, const std::string& fileName, const ErrorTexts& errors, Group& group,
                std::string& error);

// The examples of a page, in order.
std::vector<const Example*> pageExamples(const Page& page);

// Reads the error table's data file (ORVEX_ERRTEXT lines).
ErrorTexts readErrorTable(const std::string& text);

// The names of a table data file: the first string literal of each line that starts with prefix,
// lower-cased, only names that are identifiers.
std::vector<std::string> readTableNames(const std::string& text, const std::string& prefix);

} // namespace helpsrc
