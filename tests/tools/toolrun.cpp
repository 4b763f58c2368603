// Process runs for the console-utility tests: a scratch folder, posix_spawn with the folder as
// the child's current folder, captured output. Not the utilities' checks.
#include "toolrun.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives a test a private folder to fill with files and runs programs in it as child processes,
// turning each run into an exit status plus the text of both output streams. The folder is made in
// the constructor and removed in the destructor. The long run overload does the work: it ties the
// child's standard streams to hidden files in the folder, waits, then reads and deletes them, so
// names() does not list them afterwards. readBack uses the same path with a generated script. The
// stream files have fixed names, so two runs on one object must not overlap.
extern char** environ;

ToolDir::ToolDir() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl
    // holds the real name only after the call. An empty TMPDIR counts as unset.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-tool-XXXXXX";
    if (mkdtemp(tmpl.data())) {
        dir_ = tmpl;
        // Beside dir_ and not inside it, so files that children leave there do not turn up in
        // names().
        temp_ = dir_ + ".tmp";
        mkdir(temp_.c_str(), 0700);
    }
}

ToolDir::~ToolDir() {
    std::error_code ec;
    if (!dir_.empty()) {
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::remove_all(temp_, ec);
    }
}

void ToolDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

// A missing file reads as "", the same as an empty one; exists tells the two apart.
std::string ToolDir::read(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool ToolDir::exists(const std::string& name) const {
    struct stat st;
    return stat((dir_ + "/" + name).c_str(), &st) == 0;
}

std::vector<std::string> ToolDir::names() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

ToolResult ToolDir::run(const std::string& exe, const std::vector<std::string>& args) const {
    return run(exe, args, "", "");
}

ToolResult ToolDir::run(const std::string& exe, const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd) const {
    const std::string outName = dir_ + "/.stdout", errName = dir_ + "/.stderr", inName = dir_ + "/.stdin";
    write(".stdin", input);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child carries out these actions in the order they were added. Only the child changes
    // folder; the test process keeps its own.
    posix_spawn_file_actions_addchdir_np(&fa, cwd.empty() ? dir_.c_str() : cwd.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, inName.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's temporary folder is one of this object's own, unless the test named one in TEMP.
    std::vector<std::string> env{"TMPDIR=" + temp_};
    if (!std::getenv("TEMP")) env.push_back("TEMP=" + temp_);
    // The parent's TMPDIR is left out, or the child would get two entries of that name. TEMP needs
    // no such test, being added above only when the environment lacks it.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers are taken once env is complete: another push_back could move the strings and
    // leave them dangling.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ToolResult r;
    pid_t pid = 0;
    // If the start fails, status stays -1. Exit code 3 gives 3 and death by signal 11 gives 1011,
    // so a killed child cannot be mistaken for one that exited with a code.
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read(".stdout");
    r.err = read(".stderr");
    unlink(outName.c_str());
    unlink(errName.c_str());
    unlink(inName.c_str());
    return r;
}

std::string ToolDir::readBack(const std::string& dataset) const {
    // The script reads rows only if there are some, so an empty data set still prints its shape,
    // names and types.
    write(".readback.ovs", "format /rd 1,2;\n"
                           "open f = " + dataset + ";\n"
                           "print rowsf(f)~colsf(f)~typef(f)~iscplxf(f);\n"
                           "print getnamef(f)';\n"
                           "t = vartypef(f);\n"
                           "print t';\n"
                           "if rowsf(f) > 0;\n"
                           "  x = readr(f, rowsf(f));\n"
                           "  print missrv(x, -999);\n"
                           "  i = 1;\n"
                           "  do while i <= rows(t);\n"
                           "    if t[i] == 0; format /rd 8,2; print $x[., i]'; format /rd 1,2; endif;\n"
                           "    i = i + 1;\n"
                           "  endo;\n"
                           "endif;\n"
                           "call close(f);\n");
    const ToolResult r = run(TORVEX_EXE, {"-nb", "-nj", "-b", ".readback.ovs"});
    unlink((dir_ + "/.readback.ovs").c_str());
    return r.status == 0 ? r.out : "";
}

std::string ToolDir::relative(const std::string& text) const {
    std::string out = text;
    for (size_t at; (at = out.find(dir_)) != std::string::npos;) out.replace(at, dir_.size(), "<D>");
    return out;
}
