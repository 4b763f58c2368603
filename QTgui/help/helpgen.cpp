// helpgen: the help pages' build tool over the group files of src/. Modes:
//   html     --src DIR --builtins F --errors F --keywords F... --templates DIR --stage DIR --namespace NS
//            every page, group page, placeholder page of an unwritten built-in, the home page and the
//            help project (orvex.qhp) into the stage folder
//   examples --errors F --file G.md --out DIR   each example as NAME_K.ovs with NAME_K.out and NAME_K.where
//   fill     --errors F --file G.md --actual DIR  the ```out blocks of G.md from DIR/NAME_K.actual
//   missing  --src DIR --builtins F --keywords F...  the built-ins and keywords without a page
// A source that does not parse stops every mode with "file:line: message" and status 1.
// Not the parser (helpsource.cpp) or the HTML (helphtml.cpp).
#include "helphtml.h"
#include "helpsource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace helpsrc;

namespace {

// Several values may stand under one key. Modes that need a single value call one(), which ignores
// any later ones; modes that take a list call all().
struct Options {
    std::string mode;
    std::map<std::string, std::vector<std::string>> values;
    // Gives an empty string both for an option that was not passed and for one passed without a
    // value, so callers cannot tell the two apart.
    std::string one(const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() || it->second.empty() ? std::string() : it->second.front();
    }
    std::vector<std::string> all(const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::vector<std::string>{} : it->second;
    }
};

// Ends the process through std::exit, so nothing is thrown and the catch in main never sees these
// failures.
[[noreturn]] void die(const std::string& message)
{
    std::cerr << "helpgen: " << message << "\n";
    std::exit(1);
}

// Binary mode keeps carriage returns in the text: parseGroup strips them from line ends itself,
// and modeFill has to see them in an actual output to refuse it.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        die("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a whole file through a temporary beside it and a rename.
void writeText(const fs::path& path, const std::string& text)
{
    // The temporary lies in the target's own folder, so the rename stays on one file system, and a
    // failed write leaves an existing target as it was.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename, because Windows does not normally
        // rename a file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes the buffered text out now, so that a full disk shows in the state tested next and
        // not in the destructor, where it would go unnoticed.
        out.flush();
        if (!out)
            die("cannot write " + temporary.string());
    }
    std::error_code failed;
    fs::rename(temporary, path, failed);
    if (failed)
        die("cannot write " + path.string() + ": " + failed.message());
}

// Every argument after the mode is either a "--key" or a value of the latest key: "--keywords a b"
// stores two values under "keywords". A key given twice goes on collecting into the same list.
Options parseOptions(int argc, char** argv)
{
    if (argc < 2)
        die("usage: helpgen html|examples|fill|missing --option value...");
    Options o{argv[1], {}};
    std::string key;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            key = a.substr(2);
            // Creates the entry even when no value follows, so the key exists with an empty list.
            o.values[key];
        } else if (key.empty()) {
            die("argument '" + a + "' without an option");
        } else {
            o.values[key].push_back(a);
        }
    }
    return o;
}

// Without --errors the table is empty, and the parser then rejects every numbered item of an
// Errors section, since it finds none of the numbers.
ErrorTexts errorTable(const Options& o)
{
    const std::string path = o.one("errors");
    return path.empty() ? ErrorTexts{} : readErrorTable(readText(path));
}

// Hands the parser only the file name without its folder, because that name heads the error
// messages and also gives the group its id.
Group loadGroup(const std::string& path, const ErrorTexts& errors)
{
    Group group;
    std::string error;
    if (!parseGroup(readText(path), fs::path(path).filename().string(), errors, group, error))
        die(error);
    return group;
}

// Reads the .md files directly inside the folder, not those in subfolders. The first file that
// does not parse ends the program through loadGroup.
std::vector<Group> loadGroups(const std::string& folder, const ErrorTexts& errors)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".md")
            files.push_back(entry.path().string());
    // A directory iterator gives no particular order. Sorting fixes the order of the groups in the
    // contents and on the home page from one build to the next.
    std::sort(files.begin(), files.end());
    std::vector<Group> groups;
    for (const std::string& f : files)
        groups.push_back(loadGroup(f, errors));
    return groups;
}

// Merges the names of several table files. The set drops names that occur in more than one file
// and returns the rest sorted.
std::vector<std::string> namesOf(const std::vector<std::string>& files)
{
    std::set<std::string> names;
    for (const std::string& f : files)
        for (const std::string& n : readTableNames(readText(f), "ORVEX_"))
            names.insert(n);
    return {names.begin(), names.end()};
}

// The search goes on behind the inserted text, so a replacement that itself holds the searched
// word is not expanded again and cannot loop forever.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The title is plain text and is escaped here, while the body must arrive as finished HTML. The
// title goes in first, so a literal @TITLE@ inside a body stays as written.
std::string framed(const std::string& frame, const std::string& title, const std::string& body)
{
    return replaceAll(replaceAll(frame, "@TITLE@", escapeHtml(title)), "@BODY@", body);
}

std::string indexList(const std::vector<std::string>& names, const Catalog& catalog)
{
    std::string html;
    for (const std::string& n : names) {
        const std::string file = pageFileFor(catalog, n);
        html += "<li><a href=\"" + (file.empty() ? n + ".html" : file) + "\">" + escapeHtml(n) + "</a></li>\n";
    }
    return html;
}

// Name and id are the same word. Several words may point to one file, which is how further index
// words reach their page.
void keyword(std::string& keywords, const std::string& word, const std::string& file)
{
    keywords += "    <keyword name=\"" + escapeHtml(word) + "\" id=\"" + escapeHtml(word) + "\" ref=\"" + file + "\"/>\n";
}

// Parses all groups and builds the catalogue before it touches the stage folder, so a fault in the
// sources leaves the previous stage as it was. The catalogue holds pointers into groups, so that
// vector must stay alive and unchanged until the last page is written.
int modeHtml(const Options& o)
{
    const ErrorTexts errors = errorTable(o);
    const std::vector<Group> groups = loadGroups(o.one("src"), errors);
    const std::vector<std::string> builtins = namesOf(o.all("builtins"));
    Catalog catalog;
    std::string error;
    if (!buildCatalog(groups, builtins, catalog, error))
        die(error);
    const fs::path templates = o.one("templates"), stage = o.one("stage");
    // Empties the stage so that pages of removed or renamed sources do not survive into the new
    // help.
    fs::remove_all(stage);
    fs::create_directories(stage);
    const std::string frame = readText((templates / "page.html").string());
    std::string toc, keywords, groupIndex;
    for (const Group& g : groups) {
        writeText(stage / groupFileName(g), framed(frame, g.title, groupBody(g, catalog)));
        toc += "      <section title=\"" + escapeHtml(g.title) + "\" ref=\"" + groupFileName(g) + "\">\n";
        groupIndex += "<li><a href=\"" + groupFileName(g) + "\">" + escapeHtml(g.title) + "</a></li>\n";
        for (const Page& p : g.pages) {
            writeText(stage / (p.name + ".html"), framed(frame, p.name, pageBody(p, g, errors, catalog)));
            toc += "        <section title=\"" + escapeHtml(p.name) + "\" ref=\"" + p.name + ".html\"/>\n";
            keyword(keywords, p.name, p.name + ".html");
            // An index word cannot repeat the page's own name or a word of another page, as
            // buildCatalog has refused that already; each keyword is therefore written once.
            for (const std::string& w : p.index)
                keyword(keywords, w, p.name + ".html");
        }
        toc += "      </section>\n";
    }
    // Built-ins without a written page keep a generated one under their name.
    const std::string placeholder = readText((templates / "builtin.html").string());
    // Collected apart from toc, so that the section around these entries appears only when there
    // is at least one of them.
    std::string unwritten;
    for (const std::string& n : catalog.generated) {
        // The name goes in without escaping because readTableNames lets through only letters,
        // digits and underscores.
        writeText(stage / (n + ".html"), replaceAll(placeholder, "@NAME@", n));
        unwritten += "        <section title=\"" + n + "\" ref=\"" + n + ".html\"/>\n";
        keyword(keywords, n, n + ".html");
    }
    if (!unwritten.empty())
        toc += "      <section title=\"Other built-in functions\" ref=\"welcome.html#builtins\">\n" + unwritten +
               "      </section>\n";
    // Keywords without a page are left out of the home page's list and do not stop the build;
    // modeMissing is the mode that reports them.
    std::vector<std::string> statements;
    for (const std::string& n : namesOf(o.all("keywords")))
        if (catalog.pages.count(n))
            statements.push_back(n);
    std::string welcome = readText((templates / "welcome.html").string());
    welcome = replaceAll(welcome, "@GROUP_INDEX@", groupIndex);
    // Counts the distinct names of the table files, both those with a written page and those with
    // a placeholder.
    welcome = replaceAll(welcome, "@COUNT@", std::to_string(builtins.size()));
    welcome = replaceAll(welcome, "@BUILTIN_INDEX@", indexList(builtins, catalog));
    welcome = replaceAll(welcome, "@KEYWORD_INDEX@", indexList(statements, catalog));
    writeText(stage / "welcome.html", welcome);
    fs::copy_file(templates / "orvex.css", stage / "orvex.css", fs::copy_options::overwrite_existing);
    std::string project = readText((templates / "orvex.qhp.in").string());
    project = replaceAll(replaceAll(project, "@TOC@", toc), "@KEYWORDS@", keywords);
    project = replaceAll(project, "@NAMESPACE@", o.one("namespace"));
    writeText(stage / "orvex.qhp", project);
    fs::copy_file(templates / "orvex.qhcp", stage / "orvex.qhcp", fs::copy_options::overwrite_existing);
    return 0;
}

// Calls visit with the example's file stem for each example that is to run. modeExamples and
// modeFill both take their names from here, which is what pairs an .actual file with its block.
// The reference passed points into g.
template <typename Visit>
void forEachExample(const Group& g, Visit visit)
{
    for (const Page& p : g.pages) {
        int k = 0;
        for (const Example* e : pageExamples(p)) {
            // Counts before the run test, so examples marked norun use up a number as well. If the
            // second of three is norun, the stems end in _1 and _3.
            ++k;
            if (e->run)
                visit(p.name + "_" + std::to_string(k), *e);
        }
    }
}

// Writes three files per example that runs: the program, the output the page promises, and the
// place in the source for messages about it.
int modeExamples(const Options& o)
{
    const std::string file = o.one("file");
    const Group g = loadGroup(file, errorTable(o));
    const fs::path out = o.one("out");
    fs::create_directories(out);
    forEachExample(g, [&](const std::string& name, const Example& e) {
        writeText(out / (name + ".ovs"), e.program);
        writeText(out / (name + ".out"), e.output);
        // The line is that of the opening fence of the program, not of its output block.
        writeText(out / (name + ".where"), fs::path(file).filename().string() + ":" + std::to_string(e.line) + "\n");
    });
    return 0;
}

// Replaces the text of each ```out block that has an actual output, from the last block up so that
// earlier line numbers stay valid.
int modeFill(const Options& o)
{
    const std::string file = o.one("file");
    const Group g = loadGroup(file, errorTable(o));
    const fs::path actual = o.one("actual");
    std::vector<std::pair<const Example*, std::string>> updates;
    // Examples without an .actual file are passed over and keep their block. The stored pointers
    // lead into g, which lives until the function ends.
    forEachExample(g, [&](const std::string& name, const Example& e) {
        const fs::path path = actual / (name + ".actual");
        if (fs::exists(path))
            updates.emplace_back(&e, readText(path.string()));
    });
    std::vector<std::string> lines;
    {
        std::istringstream in(readText(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::sort(updates.begin(), updates.end(), [](const auto& a, const auto& b) { return a.first->line > b.first->line; });
    int changed = 0;
    for (const auto& [e, text] : updates) {
        if (text == e->output)
            continue;
        std::vector<std::string> fresh;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            fresh.push_back(line);
        // Both refusals come before writeText, so a bad output leaves the source file untouched,
        // including blocks already replaced in memory.
        if (text.find('\r') != std::string::npos)
            die(file + ":" + std::to_string(e->line) + ": the output holds a carriage return, which a page cannot show; print the text without it");
        // readFence puts a new line after every line of a block, so a text without the last one
        // could never compare equal to the page.
        if (!text.empty() && text.back() != '\n')
            die(file + ":" + std::to_string(e->line) + ": the output does not end with a new line; end the program's last print with one");
        lines.erase(lines.begin() + (e->outputFirst - 1), lines.begin() + (e->outputEnd - 1));
        lines.insert(lines.begin() + (e->outputFirst - 1), fresh.begin(), fresh.end());
        ++changed;
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    writeText(file, text);
    std::cout << file << ": " << changed << " output block(s) written\n";
    return 0;
}

// Prints the names to standard output and the total to standard error, so the list can be piped on
// by itself. The status is 1 when something is missing.
int modeMissing(const Options& o)
{
    const std::vector<Group> groups = loadGroups(o.one("src"), errorTable(o));
    Catalog catalog;
    std::string error;
    if (!buildCatalog(groups, namesOf(o.all("builtins")), catalog, error))
        die(error);
    int missing = 0;
    for (const char* kind : {"builtins", "keywords"})
        for (const std::string& n : namesOf(o.all(kind)))
            if (!catalog.pages.count(n)) {
                std::cout << n << "\n";
                ++missing;
            }
    if (missing)
        std::cerr << missing << " name(s) of the built-in table and the keyword tables have no help page\n";
    return missing ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    // Turns what the library throws, such as a missing source folder in directory_iterator, into
    // the same message and status as the tool's own failures.
    try {
        if (o.mode == "html")
            return modeHtml(o);
        if (o.mode == "examples")
            return modeExamples(o);
        if (o.mode == "fill")
            return modeFill(o);
        if (o.mode == "missing")
            return modeMissing(o);
    } catch (const std::exception& e) {
        die(e.what());
    }
    die("unknown mode '" + o.mode + "'");
}
