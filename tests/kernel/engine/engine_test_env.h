// Shared set-up of the engine tests: a private temporary folder and the process-wide init.
#pragma once

#include <string>

// The private temporary folder (TMPDIR) of this test process, ending in '/'.
const std::string& testTempDir();
// A fresh empty folder below the temporary folder, ending in '/'.
std::string makeTestFolder(const char* tag);
// The whole text of a file, or "" when it cannot be read.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);
// Path of this process's engine log in the user's own folder of the private temporary folder.
std::string engineLogPath();
// Errors written to the error-output hook of the calling thread since the last call.
std::string takeHookErrors();
void installCapturingErrorHook();
