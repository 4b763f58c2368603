// Names of the framework's own Ids.
// Not the pages' Ids: each page names its own.
#pragma once

namespace Core::Constants {

constexpr char C_GLOBAL[] = "Global Context"; // part of every context the main window composes

} // namespace Core::Constants
