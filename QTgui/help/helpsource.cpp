// The help source parser: group files into pages, with a clear "file:line: message" for every
// fault. Not the HTML writer (helphtml.cpp) or the build's driver (helpgen.cpp).
#include "helpsource.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

namespace helpsrc {

// The order is a rule as well as a list: sectionRank returns the position, and readPage accepts
// sections only in rising positions. The flag marks sections every page must have.
const std::vector<SectionRule> SECTION_TITLES = {
    {"Forms", true},     {"Description", true}, {"Arguments", false}, {"Results", false},
    {"Errors", false},   {"Settings", false},   {"Examples", true},   {"See also", false},
};

namespace {

const std::string FENCE = "```";

// Also removes a carriage return at the end of the line.
std::string trimRight(const std::string& s)
{
    size_t end = s.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string trim(const std::string& s)
{
    const std::string right = trimRight(s);
    size_t start = right.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : right.substr(start);
}

// compare cuts the range at the end of s, so a text shorter than the prefix is simply unequal and
// nothing is thrown.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool isBlank(const std::string& s) { return trim(s).empty(); }

// Names become file names and link targets, so this pattern must stay in step with the target part
// of LINK in helphtml.cpp.
bool isPageName(const std::string& s) { return std::regex_match(s, std::regex("[a-z_][a-z0-9_]*")); }

// The parser's cursor over the lines of one file; fail() records the first fault.
struct Reader {
    std::vector<std::string> lines;
    std::string file;
    // Held by reference, so the table passed to parseGroup must outlive the reader.
    const ErrorTexts& errors;
    // Counts from 0, while lineNo() and all messages count from 1.
    size_t at = 0;
    std::string error;

    bool done() const { return at >= lines.size(); }
    // Valid only while done() is false, which is why the loops test done() first.
    const std::string& line() const { return lines[at]; }
    int lineNo() const { return int(at) + 1; }
    // Returns false in every case, so a caller can write "return r.fail(...)". Later calls do not
    // replace the first message.
    bool fail(int line, const std::string& message)
    {
        if (error.empty())
            error = file + ":" + std::to_string(line) + ": " + message;
        return false;
    }
};

// Any line that begins with # counts, even without a space after it. readBlocks then decides
// whether the heading is a known one.
bool isHeading(const std::string& s) { return startsWith(s, "#"); }

// Tells which lines end a paragraph without a blank line before them. The marks must stand in the
// first column, and a dash without a space after it is ordinary text.
bool startsBlock(const std::string& s)
{
    return startsWith(s, FENCE) || startsWith(s, "- ") || startsWith(s, "|") || isHeading(s);
}

// Only counts the backticks: an even number passes, while "a `b` and `c" has three and fails.
bool checkInline(Reader& r, int line, const std::string& text)
{
    if (std::count(text.begin(), text.end(), '`') % 2 != 0)
        return r.fail(line, "a ` code span is not closed");
    return true;
}

// Reads from the opening fence to a line that is exactly the fence apart from trailing blanks.
// Indented fences do not close it. Trailing blanks of the lines between are dropped, and the word
// after the opening fence decides what the text becomes.
bool readFence(Reader& r, std::vector<Block>& blocks, const std::string& section)
{
    const int start = r.lineNo();
    const std::string info = trim(r.line().substr(FENCE.size()));
    std::string text;
    ++r.at;
    while (!r.done() && trimRight(r.line()) != FENCE) {
        text += trimRight(r.line()) + "\n";
        ++r.at;
    }
    // Reaching the end of the file is reported at the opening fence, since the place where the
    // closing one belongs is unknown.
    if (r.done())
        return r.fail(start, "the code block is not closed by ```");
    const int closing = r.lineNo();
    ++r.at;
    if (info.empty()) {
        Block b;
        b.kind = BlockKind::Code;
        b.example.program = text;
        b.example.line = start;
        blocks.push_back(b);
        return true;
    }
    if (info == "ovs" || info == "ovs norun") {
        if (section != "Examples")
            return r.fail(start, "a ```ovs example belongs in the Examples section");
        Block b;
        b.kind = BlockKind::Example;
        b.example.program = text;
        b.example.run = info == "ovs";
        b.example.line = start;
        blocks.push_back(b);
        return true;
    }
    if (info == "out") {
        // The output must belong to the block just before it, so a paragraph in between is
        // refused, while blank lines are not. An outputEnd other than 0 means the program already
        // has its output.
        if (blocks.empty() || blocks.back().kind != BlockKind::Example || !blocks.back().example.run ||
            blocks.back().example.outputEnd != 0)
            return r.fail(start, "an ```out block must follow the ```ovs program whose output it is");
        Example& e = blocks.back().example;
        e.output = text;
        e.outputFirst = start + 1;
        e.outputEnd = closing;
        return true;
    }
    return r.fail(start, "unknown code block kind '" + info + "' (use ``` , ```ovs, ```ovs norun or ```out)");
}

// Removes at most one outer bar on each side and splits at every bar left: "| a | b |" gives "a"
// and "b". Bars inside code spans split too, and the result has at least one cell, even if that
// cell is empty.
std::vector<std::string> tableCells(const std::string& row)
{
    std::string s = trim(row);
    if (startsWith(s, "|"))
        s.erase(0, 1);
    if (!s.empty() && s.back() == '|')
        s.pop_back();
    std::vector<std::string> cells;
    size_t from = 0;
    while (true) {
        size_t bar = s.find('|', from);
        cells.push_back(trim(s.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    return cells;
}

// Stores header and rows in one flat list, without the separator line, so a header of 2 columns
// and two rows make 6 items. The table ends at the first line that does not begin with a bar.
bool readTable(Reader& r, std::vector<Block>& blocks)
{
    const int start = r.lineNo();
    Block b;
        b.kind = BlockKind::Table;
    std::vector<std::string> header = tableCells(r.line());
    b.columns = int(header.size());
    ++r.at;
    if (r.done() || !std::regex_match(trim(r.line()), std::regex("\\|?( *:?-+:? *\\|)*( *:?-+:? *)\\|?")))
        return r.fail(start, "a table's second line must be its |---| separator");
    ++r.at;
    b.items = header;
    while (!r.done() && startsWith(r.line(), "|")) {
        std::vector<std::string> cells = tableCells(r.line());
        // Keeps every row as long as the header, which tableHtml relies on when it steps through
        // items by columns.
        if (int(cells.size()) != b.columns)
            return r.fail(r.lineNo(), "this table row has " + std::to_string(cells.size()) + " cells, the header " +
                                          std::to_string(b.columns));
        for (const std::string& c : cells)
            if (!checkInline(r, r.lineNo(), c))
                return false;
        b.items.insert(b.items.end(), cells.begin(), cells.end());
        ++r.at;
    }
    blocks.push_back(b);
    return true;
}

// Lines without a dash continue the item above and are joined to it with a space. A blank line
// ends the list, so items after it form a new one.
bool readList(Reader& r, std::vector<Block>& blocks)
{
    Block b;
        b.kind = BlockKind::List;
    while (!r.done() && !isBlank(r.line())) {
        const std::string& s = r.line();
        if (startsWith(s, "- "))
            b.items.push_back(trim(s.substr(2)));
        else if (startsWith(s, FENCE) || startsWith(s, "|") || isHeading(s))
            break;
        else
            b.items.back() += " " + trim(s);
        ++r.at;
    }
    for (const std::string& item : b.items)
        if (!checkInline(r, r.lineNo() - 1, item))
            return false;
    blocks.push_back(b);
    return true;
}

// Takes its first line untested, because readBlocks has already ruled out the other kinds, and
// joins the following lines with spaces.
bool readParagraph(Reader& r, std::vector<Block>& blocks)
{
    const int start = r.lineNo();
    std::string text = trim(r.line());
    ++r.at;
    while (!r.done() && !isBlank(r.line()) && !startsBlock(r.line())) {
        text += " " + trim(r.line());
        ++r.at;
    }
    // kind is left at the value Block starts with, so blocksHtml prints this as a paragraph only
    // while that value is BlockKind::Paragraph.
    Block b;
    b.items.push_back(text);
    blocks.push_back(b);
    return checkInline(r, start, text);
}

// Blocks up to the next heading of level one to three (which stays unread).
bool readBlocks(Reader& r, std::vector<Block>& blocks, const std::string& section)
{
    // Each of the four readers consumes at least the current line, so the loop always moves on.
    while (!r.done()) {
        const std::string& s = r.line();
        if (isBlank(s)) {
            ++r.at;
            continue;
        }
        if (startsWith(s, "#")) {
            // The heading stays under the cursor so that the caller, parseGroup or readPage, can
            // decide what it opens. Other forms, such as four marks, are faults.
            if (startsWith(s, "# ") || startsWith(s, "## ") || startsWith(s, "### "))
                return true;
            return r.fail(r.lineNo(), "unknown heading (use #, ## or ###)");
        }
        bool ok = startsWith(s, FENCE) ? readFence(r, blocks, section)
                  : startsWith(s, "- ") ? readList(r, blocks)
                  : startsWith(s, "|")  ? readTable(r, blocks)
                                        : readParagraph(r, blocks);
        if (!ok)
            return false;
    }
    return true;
}

// Only list items need a number; paragraphs and tables in the section are free. listHtml looks the
// same numbers up without a test, so this check must not be loosened alone. Faults are reported at
// the section's heading, as items carry no line of their own.
bool checkErrorItems(Reader& r, const Section& section, int line)
{
    static const std::regex ITEM("(\\d+): .*");
    for (const Block& b : section.blocks) {
        if (b.kind != BlockKind::List)
            continue;
        for (const std::string& item : b.items) {
            std::smatch m;
            if (!std::regex_match(item, m, ITEM))
                return r.fail(line, "an Errors item starts with the error's number: \"- 39: when ...\"");
            if (!r.errors.count(std::stoi(m[1].str())))
                return r.fail(line, "error " + m[1].str() + " is not in the error table");
        }
    }
    return true;
}

// Runs after the whole section is read, because a program's output block comes later than the
// program.
bool checkSection(Reader& r, const Section& section, int line)
{
    if (section.blocks.empty())
        return r.fail(line, "the " + section.title + " section is empty");
    if (section.title == "Errors")
        return checkErrorItems(r, section, line);
    if (section.title == "Examples") {
        bool any = false;
        for (const Block& b : section.blocks)
            if (b.kind == BlockKind::Example) {
                any = true;
                // Only programs that run need an output. An example marked norun still counts as
                // the one the section must have.
                if (b.example.run && b.example.outputEnd == 0)
                    return r.fail(b.example.line, "the example has no ```out block with its output");
            }
        if (!any)
            return r.fail(line, "the Examples section needs at least one ```ovs program");
    }
    return true;
}

// The comparison is exact, including upper and lower case; -1 stands for an unknown title.
int sectionRank(const std::string& title)
{
    for (size_t i = 0; i < SECTION_TITLES.size(); ++i)
        if (title == SECTION_TITLES[i].title)
            return int(i);
    return -1;
}

// Splits at commas and drops empty parts, so "a, , b" gives "a" and "b".
std::vector<std::string> splitWords(const std::string& list)
{
    std::vector<std::string> words;
    size_t from = 0;
    // The equality admits a trailing comma: for "a," the second round starts at 2, the length of
    // the text, and finds an empty word.
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        std::string word = trim(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (!word.empty())
            words.push_back(word);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return words;
}

// Accepts the two field lines in either order, with blank lines between them, up to the first line
// that begins with #.
bool readPageFields(Reader& r, Page& page)
{
    while (!r.done() && !startsWith(r.line(), "#")) {
        const std::string s = trim(r.line());
        if (s.empty()) {
            ++r.at;
            continue;
        }
        // The test for an empty summary makes a second Summary: line fall through to the fault
        // below. The 8 here and the 6 below are the lengths of the two labels.
        if (startsWith(s, "Summary:") && page.summary.empty())
            page.summary = trim(s.substr(8));
        else if (startsWith(s, "Index:") && page.index.empty())
            page.index = splitWords(s.substr(6));
        else
            return r.fail(r.lineNo(), "text before the page's first ### section (only Summary: and Index: lines)");
        ++r.at;
    }
    if (page.summary.empty())
        return r.fail(page.line, "the page has no \"Summary:\" line");
    for (const std::string& word : page.index)
        if (!isPageName(word))
            return r.fail(page.line, "index word '" + word + "' is not a lower-case name");
    return checkInline(r, page.line, page.summary);
}

// Expects the cursor on a "## " line and leaves it at the next page's heading or the end of the
// file. Faults of the page as a whole are reported at its heading.
bool readPage(Reader& r, Page& page)
{
    page.line = r.lineNo();
    page.name = trim(r.line().substr(3));
    if (!isPageName(page.name))
        return r.fail(page.line, "page name '" + page.name + "' is not a lower-case name");
    ++r.at;
    if (!readPageFields(r, page))
        return false;
    int lastRank = -1;
    while (!r.done() && startsWith(r.line(), "### ")) {
        const int line = r.lineNo();
        Section section;
        section.title = trim(r.line().substr(4));
        const int rank = sectionRank(section.title);
        if (rank < 0)
            return r.fail(line, "unknown section '" + section.title + "'");
        // Ranks must rise strictly, which catches repeats and wrong order in one test. Description
        // (1) followed by Examples (6) passes; Forms (0) after Description does not.
        if (rank <= lastRank)
            return r.fail(line, "section '" + section.title + "' is out of order or repeated");
        lastRank = rank;
        ++r.at;
        if (!readBlocks(r, section.blocks, section.title) || !checkSection(r, section, line))
            return false;
        page.sections.push_back(std::move(section));
    }
    // Tested before the required sections, so a stray group heading in the middle of a page is
    // named itself and not reported as a missing section.
    if (!r.done() && startsWith(r.line(), "# "))
        return r.fail(r.lineNo(), "a file holds one group: only its first line is a # heading");
    for (const SectionRule& rule : SECTION_TITLES) {
        const bool present = std::any_of(page.sections.begin(), page.sections.end(),
                                         [&](const Section& s) { return s.title == rule.title; });
        if (rule.required && !present)
            return r.fail(page.line, std::string("the page has no ") + rule.title + " section");
    }
    return true;
}

// Cuts at the first dot: "text.md" gives "text". Without a slash, find_last_of returns npos, and
// adding 1 wraps to 0, so the whole name is kept.
std::string baseName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

} // namespace

// On failure the group may be partly filled, so callers must use it only when the result is true.
// Pages are moved as the vector grows, so pointers to them or to their examples may be taken only
// after this returns.
bool parseGroup(const std::string& text, const std::string& fileName, const ErrorTexts& errors, Group& group,
                std::string& error)
{
    Reader r{{}, fileName, errors, 0, {}};
    size_t from = 0;
    while (from < text.size()) {
        // A last line without a new line is kept, and a new line at the very end adds no empty
        // line, so the indices match the line numbers an editor shows.
        size_t nl = text.find('\n', from);
        std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        r.lines.push_back(line);
        from = nl == std::string::npos ? text.size() : nl + 1;
    }
    group = Group{};
    group.id = baseName(fileName);
    while (!r.done() && isBlank(r.line()))
        ++r.at;
    if (r.done() || !startsWith(r.line(), "# ")) {
        r.fail(r.done() ? 1 : r.lineNo(), "a group file starts with \"# \" and the group's title");
        error = r.error;
        return false;
    }
    group.title = trim(r.line().substr(2));
    ++r.at;
    bool ok = readBlocks(r, group.intro, std::string());
    std::set<std::string> names;
    // Whatever was read before stops only at a heading or at the end, so a line other than "## "
    // here is a heading in the wrong place.
    while (ok && !r.done()) {
        if (!startsWith(r.line(), "## ")) {
            ok = r.fail(r.lineNo(), startsWith(r.line(), "# ") ? "a file holds one group: only its first line is a # heading"
                                                                : "a ### section outside a page");
            break;
        }
        Page page;
        ok = readPage(r, page);
        // Catches repeats within this file. The same name in two groups is found later, by
        // buildCatalog.
        if (ok && !names.insert(page.name).second)
            ok = r.fail(page.line, "page '" + page.name + "' is written twice");
        if (ok)
            group.pages.push_back(std::move(page));
    }
    error = r.error;
    return ok;
}

// Includes examples marked norun, in page order, since forEachExample numbers them too. The
// pointers lead into the page and hold only while it is neither moved nor changed.
std::vector<const Example*> pageExamples(const Page& page)
{
    std::vector<const Example*> examples;
    for (const Section& s : page.sections)
        for (const Block& b : s.blocks)
            if (b.kind == BlockKind::Example)
                examples.push_back(&b.example);
    return examples;
}

// Finds entries anywhere in the text, not only at line starts. A number that occurs twice keeps
// the later text.
ErrorTexts readErrorTable(const std::string& text)
{
    ErrorTexts table;
    // The text part accepts a backslash together with the character after it, so an escaped quote
    // does not end the literal. The replacement below then drops the backslash and leaves the
    // quote.
    static const std::regex ENTRY("ORVEX_ERRTEXT\\((\\d+), *[A-Z0-9_]+, *\"((?:[^\"\\\\]|\\\\.)*)\"\\)");
    for (std::sregex_iterator it(text.begin(), text.end(), ENTRY), end; it != end; ++it)
        table[std::stoi((*it)[1].str())] = std::regex_replace((*it)[2].str(), std::regex("\\\\(.)"), "$1");
    return table;
}

// Takes the first quoted text of each line that begins with the prefix in its first column;
// indented lines are passed over.
std::vector<std::string> readTableNames(const std::string& text, const std::string& prefix)
{
    std::set<std::string> names;
    static const std::regex FIRST_LITERAL("\"([^\"]*)\"");
    static const std::regex IDENTIFIER("[A-Za-z_][A-Za-z0-9_]*");
    size_t from = 0;
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        const std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        from = nl == std::string::npos ? text.size() : nl + 1;
        std::smatch m;
        if (!startsWith(line, prefix) || !std::regex_search(line, m, FIRST_LITERAL))
            continue;
        std::string name = m[1].str();
        // Skips entries that are no identifiers, such as operators, because the names become file
        // names and words of the index.
        if (!std::regex_match(name, IDENTIFIER))
            continue;
        // Page names are lower case, so table names must be too before they are compared. The
        // unsigned char parameter matters because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        names.insert(name);
    }
    return {names.begin(), names.end()};
}

} // namespace helpsrc
