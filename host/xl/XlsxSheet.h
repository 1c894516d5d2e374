#pragma once
// One worksheet's cells, read from its part in one pass.
#include <cstdint>
#include <string>
#include <vector>

#include "xl/XlsxArchive.h"
#include "xl/XlsxWorkbook.h"
#include "xl/libxl.h"

namespace Xlsx {

class FormatImpl : public libxl::IFormatT<char> {
public:
    explicit FormatImpl(int id) : id_(id) { }
    ~FormatImpl() override = default;
    int numFormat() const override { return id_; }

private:
    int id_;
};

// 24 bytes: a large sheet holds hundreds of thousands.
struct Cell {
    uint32_t row;
    uint32_t xf;  // index into the workbook's cell formats
    uint16_t col;
    uint8_t type;     // libxl::CellType
    bool sharedText;  // text indexes the shared strings
    union {
        double number;  // number cells; booleans as 0 or 1
        uint32_t text;  // string cells: index into shared or own strings
    };
};

class SheetImpl : public libxl::ISheetT<char> {
public:
    // `workbook` and `formats` belong to the book and outlive the sheet.
    SheetImpl(const Workbook& workbook, std::vector<FormatImpl>& formats);
    ~SheetImpl() override;

    // Reads the part; false with `error` set when it is missing or damaged.
    bool Read(const Archive& archive, const std::string& part, std::string& error);

    libxl::CellType cellType(int row, int col) const override;
    double readNum(int row, int col, libxl::IFormatT<char>** format = nullptr) const override;
    const char* readStr(int row, int col, libxl::IFormatT<char>** format = nullptr) override;
    bool readBool(int row, int col, libxl::IFormatT<char>** format = nullptr) const override;
    libxl::IFormatT<char>* cellFormat(int row, int col) const override;
    int lastRow() const override { return lastRow_; }
    int lastCol() const override { return lastCol_; }

private:
    struct RowSpan {
        uint32_t row;
        uint32_t begin;
        uint32_t end;
    };
    friend class SheetHandler;

    const Cell* Find(int row, int col) const;
    libxl::IFormatT<char>* FormatOf(const Cell* cell) const;
    void Index();

    const Workbook& workbook_;
    std::vector<FormatImpl>& formats_;
    std::vector<Cell> cells_;    // by row, then column
    bool inOrder_ = true;        // cells_ read in strictly increasing order
    std::vector<RowSpan> rows_;  // by row
    StringPool strings_;         // inline and formula strings
    int lastRow_ = 0;
    int lastCol_ = 0;
};

// Excel serial of an ISO 8601 date-time ("2024-01-01T12:00:00"); false when
// the text is not one.
bool SerialFromIso(const std::string& text, bool date1904, double& serial);

}  // namespace Xlsx
