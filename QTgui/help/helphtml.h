// The help pages' HTML: a parsed page or group as the body of an HTML page, and the catalogue of
// index words across groups that links and the help index resolve. Not the parser (helpsource.h).
#pragma once

#include "helpsource.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace helpsrc {

// Every index word (page names and their further index words) to the page that answers it; points
// into the groups it was built from, which must outlive it.
struct Catalog {
    std::map<std::string, const Page*> pages;
    std::map<std::string, const Group*> groupOf;  // page name to its group
    std::set<std::string> generated;               // built-ins without a written page: name.html is generated
};

// Builds the catalogue; false with a message when a word is taken twice or a "See also" name or a
// [text](name) link has no page. Built-ins without a written page get a generated one, which links
// may name.
bool buildCatalog(const std::vector<Group>& groups, const std::vector<std::string>& builtins, Catalog& catalog,
                  std::string& error);

// The page file that answers an index word, or "" when none does.
std::string pageFileFor(const Catalog& catalog, const std::string& word);

// Text with `code`, **bold** and [text](word) links as HTML, everything else escaped.
std::string inlineHtml(const std::string& text, const Catalog& catalog);
std::string escapeHtml(const std::string& text);

std::string pageBody(const Page& page, const Group& group, const ErrorTexts& errors, const Catalog& catalog);
std::string groupBody(const Group& group, const Catalog& catalog);
std::string groupFileName(const Group& group);

} // namespace helpsrc
