#pragma once
// One Word template or document unpacked into a private temporary folder,
// edited there as plain files and packed back into a file. A file it
// replaces is first packed and tested, copied beside the target with
// ".pvx-tmp" appended, backed up into a dated folder in "Pvx Backups", and
// then renamed over the target. Host-free: runs on a batch thread as well.
// All paths are UTF-8.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "pvx/DocxXml.h"

namespace Pvx {

class DocxPackage {
public:
    enum Mode : int { Generate = 0, Resync = 1 };

    // Recorded in the document's custom properties; empty values are not written.
    struct Project {
        std::string column;
        std::string number;
        std::string templateName;  // written in Generate mode only
        std::string version;
    };

    struct Info {
        std::string column;
        std::string number;
        std::string templateName;
        std::string version;
        std::string numberShown;  // text inside the Project Number bookmark
    };

    struct Glance {
        bool readable = false;
        Info info;
        std::vector<std::string> bookmarks;
    };

    struct Result {
        bool ok = false;
        bool written = false;
        std::string error;
        std::string backup;
        DocxXml::Outcome outcome;
    };

    DocxPackage() = default;
    ~DocxPackage();
    DocxPackage(const DocxPackage&) = delete;
    DocxPackage& operator=(const DocxPackage&) = delete;

    // Closes, then unpacks the file; false with `error` set on failure.
    bool Open(const std::string& path, Mode mode);
    // Closes, then copies the other (open) package's unpacked folder.
    bool OpenCopy(const DocxPackage& other);
    // Edits the parts, packs, tests and writes the target (the full path).
    Result Save(const std::vector<DocxXml::Field>& fields, const Project& project, const std::string& target);
    // Removes the temporary folder; keeps `mode` and `error`.
    void Close();

    // One Glance per path, in order; extracts only the two parts it reads.
    static bool Peek(const std::vector<std::string>& paths, const std::string& numberField,
                     std::vector<Glance>& glances, std::string& error,
                     const std::function<void(size_t, size_t)>& progress);
    // Word's owner file ("~$" and the name, less up to two characters) exists.
    static bool WordOwnerFileExists(const std::string& path);

    Mode mode = Generate;
    std::string source;
    std::string tempRoot;
    std::string packageFolder;
    std::string error;

private:
    // Save without its guard against running out of memory.
    Result SaveUnguarded(const std::vector<DocxXml::Field>& fields, const Project& project, const std::string& target);
    // The parts edited in memory and written into the package folder. False
    // when the save ends here: on failure with `result.error` set, and with
    // `result.ok` set when a re-sync in place changes no story.
    bool EditParts(const std::vector<DocxXml::Field>& fields, const Project& project, const std::string& target,
                   Result& result);
};

}  // namespace Pvx
