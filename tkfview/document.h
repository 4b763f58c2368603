// CTkfviewDoc: the one TKF file the viewer shows, its size and times, the background colour it
// asks for, and the deletion of temporary copies. Not parsed data: every drawing re-reads the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>

class CTkfviewDoc {
public:
    CTkfviewDoc() = default;
    ~CTkfviewDoc();
    CTkfviewDoc(const CTkfviewDoc&) = delete;
    CTkfviewDoc& operator=(const CTkfviewDoc&) = delete;

    // Opens path; takes over (and clears) the pending temporary flag. False when it cannot be read.
    bool OnOpenDocument(const std::string& path, bool& pendingTemporary);
    // Palette index of the background that an "RA1" command in bytes 100-303 names (0 for none).
    static int32_t FindFileBackground(FILE* f);
    // Copies the document's file to target, replacing it; false when the copy failed.
    bool saveCopyAs(const std::string& target) const;

    const std::string& path() const { return path_; }
    bool temporary() const { return temporary_; }
    uint32_t fileSize() const { return fileSize_; }
    const struct stat& fileStatus() const { return status_; }
    int32_t background() const { return background_; }
    bool newDocument() const { return newDocument_; }
    void clearNewDocument() { newDocument_ = false; }

private:
    std::string path_, previousPath_;
    bool temporary_ = false, previousTemporary_ = false;
    uint32_t fileSize_ = 0;
    struct stat status_ = {};
    int32_t background_ = 0;
    bool newDocument_ = false;
};

// The temporary folder: TEMP, then TMPDIR, then /tmp.
std::string tkfTemporaryFolder();
// Removes path only when it lies inside the temporary folder (a user's own file is never removed).
bool tkfRemoveTemporary(const std::string& path);
