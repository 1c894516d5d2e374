#pragma once
// Resource modules: a handle naming a resources folder. The add-on's resources
// live as small files of our own format below that folder:
//   strings/<id>.json   a string list, a JSON array of texts (item 1 first)
//   menus/<id>.json     a menu, {"title": ..., "items": [...]}
// Other kinds (dialogs, icons) sit beside them and are read by their areas.
#include <string>

#include "gs/GSTypes.h"
#include "gs/UniString.h"

using GSResModule = Int32;
constexpr GSResModule InvalidResModule = 0;

namespace RS {

// Registers a resources folder and returns its handle (the same handle for the
// same folder). Used by the host when it loads an add-on.
GSResModule OpenModule(const std::string& folder);
// The folder of a handle; empty for an unknown handle.
std::string ModuleFolder(GSResModule module);
// Reads a resource file below the module's folder; false when it is missing.
bool ReadResourceFile(GSResModule module, const std::string& relativePath, std::string* out);

}  // namespace RS

// Item `index` (from 1) of string list `resId`; false and `str` unchanged when
// the list or the item is missing.
bool RSGetIndString(GS::UniString* str, GSResID resId, Int32 index, GSResModule module);
