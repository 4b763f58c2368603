// The help pages' HTML bodies and the catalogue of index words. Not the page frame (page.html) or
// the help project (helpgen.cpp).
#include "helphtml.h"

#include <regex>

namespace helpsrc {

namespace {

// Group 1 is the shown text and group 2 the target word. The target has the form isPageName
// accepts, so a bracketed text followed by, say, (Name) is no link and prints as it stands.
const std::regex LINK("\\[([^\\]]+)\\]\\(([a-z_][a-z0-9_]*)\\)");
const std::regex SEE_ALSO_NAME("`([^`]+)`");

// The words a "See also" section and the [text](word) links name, for the catalogue's check.
std::vector<std::string> linkedWords(const Page& page)
{
    // Code blocks and examples keep their text in example.program and not in items, so brackets in
    // programs are not taken for links.
    std::vector<std::string> words;
    auto collect = [&](const std::string& text, const std::regex& pattern, int group) {
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            words.push_back((*it)[group].str());
    };
    for (const Section& s : page.sections)
        for (const Block& b : s.blocks)
            for (const std::string& item : b.items) {
                collect(item, LINK, 2);
                // In this section a plain code span counts as a link, because seeAlsoHtml turns
                // each one into an anchor.
                if (s.title == "See also")
                    collect(item, SEE_ALSO_NAME, 1);
            }
    collect(page.summary, LINK, 2);
    return words;
}

// errors is null outside an Errors section, and items such as "39: ..." then print as ordinary
// text.
std::string listHtml(const Block& b, const Catalog& catalog, const ErrorTexts* errors)
{
    static const std::regex ERROR_ITEM("(\\d+): (.*)");
    std::string html = "<ul>\n";
    for (const std::string& item : b.items) {
        std::smatch m;
        if (errors && std::regex_match(item, m, ERROR_ITEM)) {
            // The result of find is used without a test. This holds because checkErrorItems
            // refused unknown numbers at parse time, so errors must be the same table the group
            // was parsed with.
            const auto text = errors->find(std::stoi(m[1].str()));
            html += "<li><b>" + m[1].str() + "</b> &ldquo;" + escapeHtml(text->second) + "&rdquo;: " +
                    inlineHtml(m[2].str(), catalog) + "</li>\n";
        } else {
            html += "<li>" + inlineHtml(item, catalog) + "</li>\n";
        }
    }
    return html + "</ul>\n";
}

// items holds the cells row after row with the header first: with 3 columns, rows start at 0, 3
// and 6. readTable guarantees full rows and at least one column; with zero columns the loop would
// not advance.
std::string tableHtml(const Block& b, const Catalog& catalog)
{
    std::string html = "<table>\n";
    for (size_t i = 0; i < b.items.size(); i += size_t(b.columns)) {
        const char* cell = i == 0 ? "th" : "td";
        html += "<tr>";
        for (int c = 0; c < b.columns; ++c)
            html += std::string("<") + cell + ">" + inlineHtml(b.items[i + size_t(c)], catalog) + "</" + cell + ">";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// An example marked norun shows its program alone. One that runs but prints nothing says so, so
// that readers do not take the output for forgotten.
std::string exampleHtml(const Example& e)
{
    std::string html = "<pre class=\"example\">" + escapeHtml(e.program) + "</pre>\n";
    if (!e.run)
        return html;
    html += "<p class=\"output-label\">Output:</p>\n";
    if (e.output.empty())
        return html + "<p class=\"output-none\">(nothing is printed)</p>\n";
    return html + "<pre class=\"output\">" + escapeHtml(e.output) + "</pre>\n";
}

// Paragraphs use only their first item, which readParagraph always fills. Programs and plain code
// are escaped but not scanned for inline marks.
std::string blocksHtml(const std::vector<Block>& blocks, const Catalog& catalog, const ErrorTexts* errors)
{
    std::string html;
    for (const Block& b : blocks) {
        switch (b.kind) {
        case BlockKind::Paragraph: html += "<p>" + inlineHtml(b.items.front(), catalog) + "</p>\n"; break;
        case BlockKind::List: html += listHtml(b, catalog, errors); break;
        case BlockKind::Table: html += tableHtml(b, catalog); break;
        case BlockKind::Code: html += "<pre>" + escapeHtml(b.example.program) + "</pre>\n"; break;
        case BlockKind::Example: html += exampleHtml(b.example); break;
        }
    }
    return html;
}

// Keeps only the names in code spans, joined by commas, and drops all other text of the section.
// Each name resolves, since linkedWords handed the same spans to buildCatalog's check.
std::string seeAlsoHtml(const Section& s, const Catalog& catalog)
{
    std::string html = "<p>";
    bool first = true;
    for (const Block& b : s.blocks)
        for (const std::string& item : b.items)
            for (std::sregex_iterator it(item.begin(), item.end(), SEE_ALSO_NAME), end; it != end; ++it) {
                const std::string word = (*it)[1].str();
                html += (first ? "" : ", ") + std::string("<a href=\"") + pageFileFor(catalog, word) + "\"><code>" +
                        escapeHtml(word) + "</code></a>";
                first = false;
            }
    return html + "</p>\n";
}

} // namespace

// Works in passes: first every word of every page, then the built-ins left over, and links last. A
// link may therefore name a page of a later group or a placeholder page.
bool buildCatalog(const std::vector<Group>& groups, const std::vector<std::string>& builtins, Catalog& catalog,
                  std::string& error)
{
    catalog = Catalog{};
    for (const Group& g : groups)
        for (const Page& p : g.pages) {
            catalog.groupOf[p.name] = &g;
            std::vector<std::string> words = p.index;
            words.insert(words.begin(), p.name);
            for (const std::string& word : words) {
                // emplace does not overwrite, so on a clash the entry still leads to the page that
                // took the word first, and the message can name it.
                const auto [at, fresh] = catalog.pages.emplace(word, &p);
                if (!fresh) {
                    error = g.id + ".md:" + std::to_string(p.line) + ": '" + word + "' already opens page '" +
                            at->second->name + "' of " + catalog.groupOf[at->second->name]->id + ".md";
                    return false;
                }
            }
        }
    // An index word is enough to cover a built-in: if page "a" lists "b", then "b" opens a.html
    // and gets no placeholder.
    for (const std::string& name : builtins)
        if (!catalog.pages.count(name))
            catalog.generated.insert(name);
    for (const Group& g : groups)
        for (const Page& p : g.pages)
            for (const std::string& word : linkedWords(p))
                if (!catalog.pages.count(word) && !catalog.generated.count(word)) {
                    error = g.id + ".md:" + std::to_string(p.line) + ": page '" + p.name + "' links to '" + word +
                            "', which has no page";
                    return false;
                }
    return true;
}

// A further index word gives the file of the page that lists it, not one under its own name.
std::string pageFileFor(const Catalog& catalog, const std::string& word)
{
    const auto it = catalog.pages.find(word);
    if (it != catalog.pages.end())
        return it->second->name + ".html";
    return catalog.generated.count(word) ? word + ".html" : std::string();
}

// Goes character by character, so the ampersands it writes are not escaped again. Quotes are
// covered too, which lets callers put the result into double-quoted attributes.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Scans once from left to right and tries code span, bold, link and plain character in that order.
// Text inside a code span is only escaped, so stars and brackets there stay literal, while bold
// and link texts go through this function again.
std::string inlineHtml(const std::string& text, const Catalog& catalog)
{
    std::string html;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '`') {
            const size_t end = text.find('`', at + 1);
            html += "<code>" + escapeHtml(text.substr(at + 1, end - at - 1)) + "</code>";
            at = end + 1;
            continue;
        }
        // A pair of stars with no second pair after it fails this test and is printed as plain
        // characters.
        if (text.compare(at, 2, "**") == 0 && text.find("**", at + 2) != std::string::npos) {
            const size_t end = text.find("**", at + 2);
            html += "<b>" + inlineHtml(text.substr(at + 2, end - at - 2), catalog) + "</b>";
            at = end + 2;
            continue;
        }
        std::smatch m;
        // The match results hold iterators into this string, so it needs a name and must live
        // until m has been read.
        const std::string rest = text.substr(at);
        // match_continuous ties the match to the start of rest. Without it, a lone bracket would
        // match a later link, and the text between would be lost.
        if (text[at] == '[' && std::regex_search(rest, m, LINK, std::regex_constants::match_continuous)) {
            html += "<a href=\"" + pageFileFor(catalog, m[2].str()) + "\">" + inlineHtml(m[1].str(), catalog) + "</a>";
            at += size_t(m.length(0));
            continue;
        }
        html += escapeHtml(std::string(1, text[at]));
        ++at;
    }
    return html;
}

// Page names cannot contain a hyphen, so the prefix keeps a group's file apart from a page of the
// same name.
std::string groupFileName(const Group& group) { return "group-" + group.id + ".html"; }

std::string pageBody(const Page& page, const Group& group, const ErrorTexts& errors, const Catalog& catalog)
{
    std::string html = "<p class=\"group\"><a href=\"" + groupFileName(group) + "\">" + escapeHtml(group.title) +
                       "</a></p>\n<h1>" + escapeHtml(page.name) + "</h1>\n<p class=\"summary\">" +
                       inlineHtml(page.summary, catalog) + "</p>\n";
    for (const Section& s : page.sections) {
        html += "<h2>" + escapeHtml(s.title) + "</h2>\n";
        // Sections are told apart by the exact titles in SECTION_TITLES. A title changed there
        // must be changed here too, or the section falls back to the general layout.
        if (s.title == "See also")
            html += seeAlsoHtml(s, catalog);
        else if (s.title == "Forms")
            for (const Block& b : s.blocks)
                html += b.kind == BlockKind::Code ? "<pre class=\"forms\">" + escapeHtml(b.example.program) + "</pre>\n"
                                                  : blocksHtml({b}, catalog, nullptr);
        else
            html += blocksHtml(s.blocks, catalog, s.title == "Errors" ? &errors : nullptr);
    }
    return html;
}

// Shows the intro, then one table row per page in source order, with the page's summary beside its
// link.
std::string groupBody(const Group& group, const Catalog& catalog)
{
    std::string html = "<h1>" + escapeHtml(group.title) + "</h1>\n" + blocksHtml(group.intro, catalog, nullptr);
    html += "<table class=\"pages\">\n";
    for (const Page& p : group.pages)
        html += "<tr><td><a href=\"" + p.name + ".html\"><code>" + escapeHtml(p.name) + "</code></a></td><td>" +
                inlineHtml(p.summary, catalog) + "</td></tr>\n";
    return html + "</table>\n";
}

} // namespace helpsrc
