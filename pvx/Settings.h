#pragma once
// Pavox's memory from one Archicad run to the next: recent workbooks,
// templates and folders, the page's sections, the dialogs' last choices and a
// record per project, in "settings.json" in the tool's folder. One object per
// run, read once and saved after every change; main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "gs/Array.h"
#include "gs/UniString.h"

namespace Pvx {

class Settings {
public:
    struct ProjectRecord {
        GS::UniString column;  // the workbook column this project is synced from
        bool hasSync = false;
        std::int64_t syncTime = 0;  // Unix seconds
        GS::UniString syncColumn;
        int syncUpdated = 0;
        int syncUnchanged = -1;  // -1: not counted
        int syncToCheck = 0;
        int syncErrors = 0;
        bool hasDocument = false;
        std::int64_t documentTime = 0;
        GS::UniString documentPath;
        bool documentResynced = false;
        int documentMade = 0;
        int documentUpToDate = 0;
        int documentSkipped = 0;
        int documentFailed = 0;
        int documentAttention = 0;
        GS::UniString documentReport;
    };

    GS::Array<GS::UniString> workbooks;  // most recent first; the first is current
    GS::Array<GS::UniString> templates;
    GS::Array<GS::UniString> folders;  // the first is the current documents folder
    bool sectionProjectInfo = true;
    bool sectionDocumentation = true;
    GS::Array<GS::UniString> generateTemplates;
    GS::UniString generatePattern;
    bool generateSubfolders = false;
    int generateExisting = 0;  // 0 skip, 1 replace keeping a backup, 2 add a number
    bool resyncSubfolders = true;
    bool resyncCopies = false;
    GS::UniString resyncCopiesFolder;
    std::map<std::string, ProjectRecord> projects;  // by project key (UTF-8)
    std::set<std::string> touched;                  // keys this run asked for with Project

    // The run's one object, loaded on the first call.
    static Settings& Get();
    // The module's Stop (FreeData): the next Get starts a new run from the
    // file, with nothing touched.
    static void ForgetRun();

    // True when the file was read and its root is an object; otherwise the
    // fields keep their values.
    bool Load();
    // Merges the project records another instance saved meanwhile (this run's
    // touched records win) and replaces the file in one rename. Silent.
    void Save();

    // Null for an empty key or a project without a record.
    const ProjectRecord* FindProject(const GS::UniString& key) const;
    // Created when missing; marks the key touched.
    ProjectRecord& Project(const GS::UniString& key);

    // Moves or inserts `item` at the front and cuts the list to `maximum`.
    static void PushRecent(GS::Array<GS::UniString>& list, const GS::UniString& item, unsigned maximum);
    // Adds a new item second (first in an empty list); at most 6 remain.
    static void AddRecent(GS::Array<GS::UniString>& list, const GS::UniString& item);

    // The JSON text Save writes.
    std::string ToJson() const;
    // Reads JSON text by the file's rules; false when it is no JSON object.
    bool FromJson(const std::string& text);

    // The settings file's path; empty when the tool has no folder.
    static std::string FilePath();
};

}  // namespace Pvx
