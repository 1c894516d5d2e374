#pragma once
// File and folder choosers. They are recorded (Host::Choosers) and answered by
// the driver's script (Host::Choose); unscripted, they are cancelled.
#include "ftm/FileTypeManager.h"
#include "gs/UniString.h"
#include "io/Location.h"

#include <vector>

namespace DG {

// One entry of a chooser's file-type list.
struct FileTypeEntry {
    GS::UniString text;       // "DXF Files (*.dxf)"
    GS::UniString extension;  // "dxf"
};

class FileDialog {
public:
    enum Type { OpenFile = 0, OpenMultiFile = 1, OpenFolder = 2 };

    explicit FileDialog(Type type);
    void SetTitle(const GS::UniString& title) { title_ = title; }
    // The folder shown first; false (and no change) when it does not exist.
    bool SetFolder(const IO::Location& folder);
    // A filter showing the files of an FTM group; returns its index.
    short AddFilter(FTM::GroupID group);
    void SetFilterText(short filter, const GS::UniString& text);
    // True when the user chose; the choice is then read in selection order.
    bool Invoke();
    USize GetSelectionCount() const { return static_cast<USize>(selection_.size()); }
    const IO::Location& GetSelectedFile(USize index) const { return selection_.at(index); }

private:
    Type type_;
    GS::UniString title_;
    IO::Location folder_;
    std::vector<std::pair<FTM::GroupID, GS::UniString>> filters_;
    std::vector<IO::Location> selection_;
};

}  // namespace DG

// One file; false when cancelled.
bool DGGetOpenFile(IO::Location* file, const GS::UniString& title, const DG::FileTypeEntry& type,
                   const IO::Location* startFolder = nullptr);
// One folder; false when cancelled.
bool DGBrowseForFolder(IO::Location* folder, const GS::UniString& title, const IO::Location* startFolder = nullptr);
