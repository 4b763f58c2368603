// A scratch folder as TEMP and the current folder, brg found through the host's home source, a
// viewer script, and a raw host that writes items by hand. Not a test of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bridgehost.h"

class BridgeTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;  // "" when missing
    bool exists(const std::string& name) const;
    // A viewer home "<dir>/home" whose bin/tecplot records its arguments one per line in
    // "<dir>/viewer.args" (unless record is false: a viewer not waited for would write it late)
    // and exits with exitCode; with mesa, a "mesa" folder beside bin.
    std::string makeViewerHome(int exitCode, bool mesa = false, bool record = true) const;
    std::vector<std::string> viewerArgs() const;
    // The folders left in the temporary folder by the host (its socket folders).
    std::vector<std::string> socketFolders() const;

    std::string dir_;
    std::string oldCwd_;
};

// A session started, connected and handshaken; items are written with the wire functions.
struct RawHost {
    BridgeSession s;
    bool start(int32_t level, bool handshake = true);
    BridgeLink out() { return s.out(2); }
    bool word(uint32_t w) { return bridgeWriteWord(s.toBrg, w); }
    bool opening(uint32_t code);  // home string, reserved word, the command code
    // The reply; false when none arrives.
    bool reply(uint32_t* status, std::string* message);
    int32_t exitStatus() { return bridgeWaitBrg(s); }
};

std::vector<std::string> reportLines(const std::string& text);
