// One asciiconv case of the table-driven tests: a command file and an input, run with -noc in a
// scratch folder, with the expected status, output, standard error and data set read back.
// Not the process runner (toolrun.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolrun.h"

struct ConvCase {
    const char* name;
    std::string cmd;      // c.cmd
    std::string input;    // in.txt
    int status;
    std::string out;      // standard output, the folder as <D>
    const char* readback; // torvex's view of out.dat; nullptr: no out.dat may exist
    std::string err = ""; // standard error
};

// Appends what a case gave to the file named by ORVEX_TOOL_SHOW, for reviewing new cases.
inline void convShow(const char* file, const char* name, const ToolResult& r, const std::string& out,
                     const std::string& rb) {
    if (FILE* f = std::fopen(file, "ab")) {
        std::fprintf(f, "\x01%s\x02%d\x02%s\x02%s\x02%s", name, r.status, out.c_str(), r.err.c_str(), rb.c_str());
        std::fclose(f);
    }
}

inline void convCheck(const ConvCase& c) {
    SCOPED_TRACE(c.name);
    ToolDir d;
    d.write("c.cmd", c.cmd);
    d.write("in.txt", c.input);
    const ToolResult r = d.run(ASCIICONV_EXE, {"c", "-noc"});
    const std::string rb = d.exists("out.dat") ? d.readBack("out") : "";
    if (const char* show = std::getenv("ORVEX_TOOL_SHOW")) convShow(show, c.name, r, d.relative(r.out), rb);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(d.relative(r.out), c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.readback) EXPECT_EQ(rb, c.readback);
    else EXPECT_FALSE(d.exists("out.dat"));
    for (const std::string& n : d.names()) EXPECT_NE(n.rfind("out_", 0), 0u) << "working file left: " << n;
}
