// The bridge tests' scratch folder, viewer script and raw host. Not a test of its own.
#include "bridgefixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

char* testHome(char* buffer) {
    std::snprintf(buffer, BRG_HOME_LEN, "%s", BRG_BIN_DIR);
    return buffer;
}

} // namespace

void BridgeTest::SetUp() {
    std::string tmpl = std::filesystem::current_path().string() + "/brgtest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    oldCwd_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("TEMP", dir_.c_str(), 1);
    unsetenv("TMPDIR");
    unsetenv("ORVEX_TECPLOT_VIEWER");
    bridgeSetHomeSource(testHome);
}

void BridgeTest::TearDown() {
    if (!oldCwd_.empty()) {
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void BridgeTest::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string BridgeTest::read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool BridgeTest::exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

std::string BridgeTest::makeViewerHome(int exitCode, bool mesa, bool record) const {
    std::filesystem::create_directories(path("home/bin"));
    if (mesa) std::filesystem::create_directories(path("home/mesa"));
    std::string recording = record ? "printf '%s\\n' \"$@\" > '" + path("viewer.args") + "'\n" : "";
    write("home/bin/tecplot", "#!/bin/sh\n" + recording + "exit " + std::to_string(exitCode) + "\n");
    std::filesystem::permissions(path("home/bin/tecplot"), std::filesystem::perms::owner_all);
    return path("home");
}

std::vector<std::string> BridgeTest::viewerArgs() const {
    std::vector<std::string> args;
    std::istringstream in(read("viewer.args"));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
}

std::vector<std::string> BridgeTest::socketFolders() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.is_directory() && e.path().filename().string().rfind("brg", 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

bool RawHost::start(int32_t level, bool handshake) {
    if (CreatePipes(s) || LaunchBRG(s, level) || ServerConnectPipes(s)) return false;
    return !handshake || ServerHandshake(s) == 0;
}

bool RawHost::opening(uint32_t code) {
    return WriteDataString(out(), BRG_BIN_DIR) == 0 && WriteDataUint(out(), 0) == 0 && WriteDataUint(out(), code) == 0;
}

bool RawHost::reply(uint32_t* status, std::string* message) {
    char text[BRG_MESSAGE_LEN];
    if (ReadDataStatus(s, status, text)) return false;
    *message = text;
    return true;
}

std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
