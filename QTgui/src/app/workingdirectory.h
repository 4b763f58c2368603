// The working directory: made the process's current directory and kept at the front of the
// working-directory combo box (newest first, at most ten), with its dialog and failure message
// as replaceable functions. Not the settings that store the list (mainsettings.h).
#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

constexpr int MAIN_WORKING_DIRS_MAX = 10;     // the combo box after any change
constexpr int MAIN_WORKING_DIR_PADDING = 40;  // pixels beside the widest item text

struct WorkingDirectoryPrompts {
    // The directory dialog; an empty answer when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> directory;
    // The critical message box titled "ORVEX 25" with an OK button.
    std::function<void(QWidget* parent, const QString& text)> critical;

    static WorkingDirectoryPrompts standard();
};

// The prompts in use; tests replace them.
WorkingDirectoryPrompts& workingDirectoryPrompts();

// Puts path at the front of the combo box (an exactly equal item is removed first, so a case
// variant stays a second entry), makes it current, keeps MAIN_WORKING_DIRS_MAX items and widens
// the box to the widest item.
void mainPushWorkingDirectory(QComboBox* combo, const QString& path);

// Trims path (asks with the dialog when empty), makes its native form the current directory and
// pushes it into the combo box. Returns the directory set, empty when cancelled or failed; a
// failure is shown only when reportFailure (the call came from a signal).
QString mainSetWorkingDirectory(QComboBox* combo, const QString& path, bool reportFailure, QWidget* parent);
