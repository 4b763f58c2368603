// Runs a console utility as a process in a scratch folder of files written by the test, and
// reads data sets back through torvex. The folder and the children's temporary folder go with
// the object. Not a test of its own.
#pragma once

#include <string>
#include <vector>

struct ToolResult {
    int status = -1; // exit status, 0-255
    std::string out, err;
};

class ToolDir {
public:
    ToolDir();
    ~ToolDir();
    const std::string& path() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::vector<std::string> names() const;
    ToolResult run(const std::string& exe, const std::vector<std::string>& args) const;
    // As run, with input as standard input and the process started in cwd ("": this folder).
    ToolResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& input,
                   const std::string& cwd = "") const;
    // torvex's printout of the data set's shape, names, types and rows (missing as -999,
    // character columns once more as text); "" when torvex failed.
    std::string readBack(const std::string& dataset) const;
    // Output with this folder's path written as "<D>".
    std::string relative(const std::string& text) const;

private:
    std::string dir_;
    std::string temp_; // the children's temporary folder, beside dir_
};
