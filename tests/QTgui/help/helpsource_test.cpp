// The help source parser and HTML writer: a good page's parts and lines, each fault of a source
// with its line, the catalogue's clashes and broken links, and the HTML of text and examples.
// Not the examples' runs (help/examples/*).
#include "helphtml.h"
#include "helpsource.h"

#include <gtest/gtest.h>

namespace {

using namespace helpsrc;

// Holds 39 alone: an Errors item for 39 passes, one for 40 is a fault, and the HTML test looks for
// this text.
const ErrorTexts ERRORS = {{39, "Matrix must be square to invert"}};

// A page with every required section; body goes between Description and Examples.
std::string page(const std::string& name, const std::string& body = "", const std::string& fields = "")
{
    return "## " + name + "\nSummary: The " + name + " page.\n" + fields + "\n### Forms\n```\ny = " + name +
           "(x);\n```\n\n### Description\nText.\n\n" + body +
           "### Examples\n```ovs\nprint 1;\n```\n```out\n\n       1.0000000\n```\n";
}

bool parse(const std::string& text, Group& g, std::string& error)
{
    // The file name is fixed: it gives the group its id, "linalg", and opens each expected error
    // message.
    return parseGroup(text, "linalg.md", ERRORS, g, error);
}

TEST(HelpSource, AGoodPageKeepsItsFieldsSectionsAndExampleLines)
{
    Group g;
    std::string error;
    const std::string text = "# Linear algebra\nIntro `inv`.\n\n" +
                             page("inv", "### Errors\n- 39: `x` is not square.\n\n", "Index: invert, inverse\n");
    ASSERT_TRUE(parse(text, g, error)) << error;
    EXPECT_EQ(g.id, "linalg");
    EXPECT_EQ(g.title, "Linear algebra");
    ASSERT_EQ(g.pages.size(), 1u);
    const Page& p = g.pages[0];
    EXPECT_EQ(p.summary, "The inv page.");
    EXPECT_EQ(p.index, (std::vector<std::string>{"invert", "inverse"}));
    // Forms, Description, Errors and Examples, which puts Errors at index 2.
    ASSERT_EQ(p.sections.size(), 4u);
    EXPECT_EQ(p.sections[2].title, "Errors");
    const std::vector<const Example*> examples = pageExamples(p);
    ASSERT_EQ(examples.size(), 1u);
    EXPECT_EQ(examples[0]->program, "print 1;\n");
    // The blank line that opens the output block is part of the expected output and must not be
    // trimmed.
    EXPECT_EQ(examples[0]->output, "\n       1.0000000\n");
    // Lines count from 1 in the whole file. The example's line is its opening ```ovs fence at 20;
    // the output runs from 24, just after the ```out fence, up to but not including the closing
    // fence at 26.
    EXPECT_EQ(examples[0]->line, 20);
    EXPECT_EQ(examples[0]->outputFirst, 24);
    EXPECT_EQ(examples[0]->outputEnd, 26);
}

TEST(HelpSource, EachFaultNamesItsLine)
{
    const std::string ok = page("inv");
    const struct {
        const char* meaning;
        std::string text;
        const char* message;
    } cases[] = {
        {"no title", ok, "linalg.md:1: a group file starts with \"# \""},
        {"upper-case page name", "# G\n## Inv\n", "linalg.md:2: page name 'Inv'"},
        {"no summary", "# G\n## inv\n### Forms\nx\n", "linalg.md:2: the page has no \"Summary:\" line"},
        {"stray text before sections", "# G\n## inv\nSummary: s\nloose text\n", "linalg.md:4: text before"},
        {"unknown section", "# G\n## inv\nSummary: s\n### Usage\nx\n", "linalg.md:4: unknown section 'Usage'"},
        {"sections out of order", "# G\n## inv\nSummary: s\n### Description\nx\n### Forms\nx\n",
         "linalg.md:6: section 'Forms' is out of order"},
        {"missing Examples", "# G\n## inv\nSummary: s\n### Forms\nx\n### Description\nx\n",
         "linalg.md:2: the page has no Examples section"},
        {"empty section", "# G\n## inv\nSummary: s\n### Forms\n### Description\nx\n", "linalg.md:4: the Forms section is empty"},
        {"unclosed fence", "# G\n## inv\nSummary: s\n### Forms\n```\nx\n", "linalg.md:5: the code block is not closed"},
        {"program without output", "# G\n## inv\nSummary: s\n### Forms\nx\n### Description\nx\n### Examples\n```ovs\nprint 1;\n```\n",
         "linalg.md:9: the example has no ```out block"},
        {"output without program", "# G\n## inv\nSummary: s\n### Forms\nx\n### Description\nx\n### Examples\n```out\n1\n```\n",
         "linalg.md:9: an ```out block must follow"},
        {"program outside Examples", "# G\n## inv\nSummary: s\n### Forms\n```ovs\nx\n```\n",
         "linalg.md:5: a ```ovs example belongs in the Examples section"},
        {"unknown fence kind", "# G\n## inv\nSummary: s\n### Forms\n```python\nx\n```\n", "linalg.md:5: unknown code block kind 'python'"},
        {"error not in the table", "# G\n" + page("inv", "### Errors\n- 40: never.\n\n"), "linalg.md:13: error 40 is not in the error table"},
        {"error item without number", "# G\n" + page("inv", "### Errors\n- when x is odd.\n\n"), "linalg.md:13: an Errors item starts"},
        {"unclosed code span", "# G\n## inv\nSummary: s\n### Forms\nsee `inv\n", "linalg.md:5: a ` code span is not closed"},
        {"table row of another width", "# G\n## inv\nSummary: s\n### Forms\n| a | b |\n|---|---|\n| 1 |\n",
         "linalg.md:7: this table row has 1 cells, the header 2"},
        {"page written twice", "# G\n" + ok + ok, "linalg.md:21: page 'inv' is written twice"},
        {"second group title", "# G\n" + ok + "# H\n", "linalg.md:21: a file holds one group"},
        {"deeper heading", "# G\n## inv\nSummary: s\n### Forms\n#### x\n", "linalg.md:5: unknown heading"},
    };
    for (const auto& c : cases) {
        Group g;
        std::string error;
        EXPECT_FALSE(parse(c.text, g, error)) << c.meaning;
        // rfind from position 0 tests for a prefix, so a case may leave out the end of a message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.meaning << ": " << error;
    }
}

TEST(HelpSource, TheCatalogueRefusesClashesAndLinksWithoutAPage)
{
    // Parses each text into a group and goes on after a failure, which the EXPECT reports. Every
    // group gets the id "linalg", since parse uses one file name; buildCatalog has to accept that
    // for the last case below to pass.
    const auto groups = [](const std::vector<std::string>& texts) {
        std::vector<Group> out;
        for (const std::string& t : texts) {
            Group g;
            std::string error;
            EXPECT_TRUE(parse(t, g, error)) << error;
            out.push_back(g);
        }
        return out;
    };
    Catalog catalog;
    std::string error;
    // The index entry "proc" of page retp competes with the page of that name, and a word can open
    // only one page.
    EXPECT_FALSE(buildCatalog(groups({"# A\n" + page("proc"), "# B\n" + page("retp", "", "Index: proc\n")}), {}, catalog, error));
    EXPECT_NE(error.find("'proc' already opens page 'proc'"), std::string::npos) << error;
    EXPECT_FALSE(buildCatalog(groups({"# A\n" + page("inv", "See [the other](invpd).\n\n")}), {}, catalog, error));
    EXPECT_NE(error.find("links to 'invpd', which has no page"), std::string::npos) << error;
    // A page whose See also names endp, used three times: refused when nothing provides endp,
    // accepted when endp is in the list of generated pages, and accepted when another page has it
    // as an index entry. Its norun example needs no output block.
    const std::string seeAlso = "# A\n## inv\nSummary: s\n### Forms\nx\n### Description\nx\n### Examples\n"
                                "```ovs norun\nx\n```\n### See also\n`endp`\n";
    EXPECT_FALSE(buildCatalog(groups({seeAlso}), {}, catalog, error));
    // Kept in a variable so that the groups outlive the lookup in the catalogue.
    const std::vector<Group> alone = groups({seeAlso});
    EXPECT_TRUE(buildCatalog(alone, {"endp"}, catalog, error)) << error; // a built-in's generated page
    EXPECT_EQ(pageFileFor(catalog, "endp"), "endp.html");
    const std::vector<Group> linked = groups({seeAlso, "# B\n" + page("proc", "", "Index: endp\n")});
    EXPECT_TRUE(buildCatalog(linked, {}, catalog, error)) << error;
    // An index entry leads to the file of the page that lists it, not to a file of its own.
    EXPECT_EQ(pageFileFor(catalog, "endp"), "proc.html");
}

TEST(HelpHtml, TextExamplesAndErrorsBecomeEscapedHtml)
{
    Group g;
    std::string error;
    // The link points back to inv itself, so one page is enough for the catalogue. The body mixes
    // characters that HTML must escape (<, &) with a × that must pass through unchanged.
    ASSERT_TRUE(parse("# Linear algebra\n" + page("inv", "Is **a<b** for `x & y`, see [it](inv).\n\n### Errors\n- 39: `x` is 2×3.\n\n"),
                      g, error))
        << error;
    const std::vector<Group> groups = {g};
    Catalog catalog;
    ASSERT_TRUE(buildCatalog(groups, {}, catalog, error)) << error;
    const std::string html = pageBody(groups[0].pages[0], groups[0], ERRORS, catalog);
    // Looks for fragments rather than comparing the whole page, so markup between them may change.
    // The error item joins the number, the table's text in quotes and the page's own explanation.
    for (const char* part : {
             "<h1>inv</h1>",
             "<pre class=\"forms\">y = inv(x);\n</pre>",
             "<p>Is <b>a&lt;b</b> for <code>x &amp; y</code>, see <a href=\"inv.html\">it</a>.</p>",
             "<li><b>39</b> &ldquo;Matrix must be square to invert&rdquo;: <code>x</code> is 2×3.</li>",
             "<pre class=\"example\">print 1;\n</pre>\n<p class=\"output-label\">Output:</p>\n<pre class=\"output\">\n       1.0000000\n</pre>",
             "<a href=\"group-linalg.html\">Linear algebra</a>",
         })
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}

TEST(HelpTables, NamesAreTheIdentifiersOfTheTableLowerCased)
{
    // The name in the comment line is not an entry, and "!=" is no identifier, so both are left
    // out. The result is sorted, not in table order: "_" comes before the letters, then inv, then
    // mpiRank in lower case.
    const std::string def = "// comment \"notme\"\nORVEX_BUILTIN(\"\", 80, 1)\nORVEX_BUILTIN(\"!=\", 55, 2)\n"
                            "ORVEX_BUILTIN(\"mpiRank\", 90, 3)\nORVEX_BUILTIN(\"__sortc\", 90, 4)\nORVEX_BUILTIN(\"inv\", 90, 5)\n";
    EXPECT_EQ(readTableNames(def, "ORVEX_"), (std::vector<std::string>{"__sortc", "inv", "mpirank"}));
    // The table is read as C source, so \" inside a text becomes a plain quote. The entry for 0
    // counts too, hence a size of 2.
    const ErrorTexts table = readErrorTable("ORVEX_ERRTEXT(0, ERR_NONE, \"\")\nORVEX_ERRTEXT(39, ERR_X, \"Matrix \\\"m\\\" bad\")\n");
    EXPECT_EQ(table.at(39), "Matrix \"m\" bad");
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
