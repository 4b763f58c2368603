// The folder of a desktop test process, shared with its death tests' children and removed when
// the process ends (qtestmain.cpp). Not a temporary-file facility of the system.
#pragma once

#include <QString>
#include <QtGlobal>

constexpr const char* TEST_PROCESS_FOLDER_VARIABLE = "ORVEX_TEST_PROCESS_FOLDER";

// The same path in the parent and in a death test's child.
inline QString testProcessFolder() { return qEnvironmentVariable(TEST_PROCESS_FOLDER_VARIABLE); }
