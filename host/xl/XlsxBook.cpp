// The book: opens the package, reads its structure parts at load and each
// worksheet only when it is first asked for.
#include <memory>

#include "xl/XlsxArchive.h"
#include "xl/XlsxSheet.h"
#include "xl/XlsxWorkbook.h"
#include "xl/libxl.h"

namespace Xlsx {

namespace {

// Owns what a loaded workbook needs. Sheets are read from the still open archive on first request
// and then kept, so a pointer from getSheet stays valid until the next load or release.
class BookImpl : public libxl::IBookT<char> {
public:
    ~BookImpl() override { Reset(); }

    bool load(const char* filename, const char* /*tempFile*/) override
    {
        Reset();
        if (filename == nullptr) {
            error_ = "no file name";
            return false;
        }
        // Reset leaves error_ alone, so the reason survives the cleanup.
        if (!archive_.Open(filename, error_) || !ReadWorkbook(archive_, workbook_, error_)) {
            Reset();
            return false;
        }
        // All formats are in place before the first sheet exists; growing the vector later could
        // move them away from the pointers the sheets hand out.
        for (int id : workbook_.cellFormatIds)
            formats_.emplace_back(id);
        sheets_.resize(workbook_.sheets.size());
        error_ = "ok";
        return true;
    }

    int sheetCount() override { return static_cast<int>(workbook_.sheets.size()); }

    const char* getSheetName(int index) override
    {
        if (index < 0 || index >= sheetCount())
            return nullptr;
        return workbook_.sheets[static_cast<size_t>(index)].name.c_str();
    }

    libxl::ISheetT<char>* getSheet(int index) override
    {
        if (index < 0 || index >= sheetCount())
            return nullptr;
        auto& slot = sheets_[static_cast<size_t>(index)];
        if (!slot) {
            // The slot is filled after a successful read, so a failed sheet is discarded with its
            // cells and a later call tries again.
            auto sheet = std::make_unique<SheetImpl>(workbook_, formats_);
            if (!sheet->Read(archive_, workbook_.sheets[static_cast<size_t>(index)].part, error_))
                return nullptr;
            slot = std::move(sheet);
        }
        return slot.get();
    }

    const char* customNumFormat(int fmt) override
    {
        const auto it = workbook_.numberFormats.find(fmt);
        return it == workbook_.numberFormats.end() ? nullptr : it->second.c_str();
    }

    bool isDate1904() override { return workbook_.date1904; }

    // Strings are always UTF-8 here; any locale is accepted.
    bool setLocale(const char* locale) override { return locale != nullptr; }

    const char* errorMessage() const override { return error_.c_str(); }

    void release() override { delete this; }

private:
    // Sheets go first because they refer to the formats and the workbook. The shared strings hand
    // over their storage before the assignment replaces them, and assigning in place keeps
    // workbook_ at the address the sheets are given.
    void Reset()
    {
        sheets_.clear();
        formats_.clear();
        workbook_.sharedStrings.GiveSpare();
        workbook_ = Workbook();
        archive_.Close();
    }

    Archive archive_;
    Workbook workbook_;
    std::vector<FormatImpl> formats_;  // one per cell format; sheets point into it
    std::vector<std::unique_ptr<SheetImpl>> sheets_;
    std::string error_ = "ok";
};

}  // namespace

}  // namespace Xlsx

libxl::IBookT<char>* xlCreateXMLBookA() { return new Xlsx::BookImpl; }
