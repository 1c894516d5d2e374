#pragma once
// What Terrivo remembers between runs and its text form "settings.json":
// the import dialog's options, up to five recent files (newest first) and the
// last mesh made.
#include <cstdint>
#include <string>
#include <vector>

namespace Trv {

struct RecentFile {
    std::string path;    // UTF-8, as given
    int64_t opened = 0;  // seconds since 1970
};

// The last mesh made; present only when made ≥ 1 and file is not empty.
struct LastResult {
    int64_t made = 0;
    std::string file;
    std::string layer;
    int points = 0;
    int placement = 0;
    bool surveyPointSet = false;
};

struct Store {
    bool showPoints = true;
    bool showLines = true;
    bool showPolylines = true;
    bool showSymbols = false;
    bool swapXY = false;
    bool ignoreZeroZ = true;
    bool ignoreFarZ = false;
    int placement = 0;  // 0 Automatic, 1 Offset, 2 Survey Point
    std::string offsetX = "0";
    std::string offsetY = "0";
    std::string offsetZ = "0";
    int sort = 0;  // LayerSort
    bool sortReversed = false;
    bool trimBays = false;
    double trimMaxEdge = 0.0;  // metres; 0 is automatic
    int trimMinAngle = 0;      // degrees
    std::string trimEdgeFile;  // the file trimMaxEdge was chosen for
    std::vector<RecentFile> recent;
    LastResult lastResult;
};

bool HasLastResult(const Store& store);
std::string StoreToJson(const Store& store);
// Resets store to the defaults and fills it from text; false (with the
// defaults) when the text is not this tool's settings file. Values of the
// wrong kind or out of range are dropped one by one.
bool StoreFromJson(const std::string& text, Store& store);
void AddRecent(Store& store, const std::string& path, int64_t openedAt);
void RemoveRecent(Store& store, const std::string& path);

}  // namespace Trv
