// The spreadsheet stand-in reading a whole workbook, through the add-on's
// workbook reader as Pavox uses it.
#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "gs/UniString.h"
#include "pvx/ExcelReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const kxvfuzz::MemoryFile file(data, size);
    Pvx::ExcelReader reader;
    if (!reader.Open(GS::UniString(file.Path().c_str())))
        return 0;
    (void)reader.ReadProjectNames();
    const int count = reader.GetProjectCount();
    for (int i = 0; i < count && i < 4; ++i)
        (void)reader.ReadProjectInfoForColumn(i);
    return 0;
}
