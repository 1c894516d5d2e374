#pragma once
// Stand-in for the closed spreadsheet library's C++ interface, as the
// workbook reader calls it: a book for .xlsx files, its sheets, cells and
// number formats. Narrow strings are UTF-8 once the locale is set. Pointers
// handed out belong to the book and live until release().
namespace libxl {

enum CellType { CELLTYPE_EMPTY, CELLTYPE_NUMBER, CELLTYPE_STRING, CELLTYPE_BOOLEAN, CELLTYPE_BLANK, CELLTYPE_ERROR };

template <class TCHAR> class IFormatT {
public:
    // 0-163: built-in formats; 164 and above: the workbook's own codes.
    virtual int numFormat() const = 0;

protected:
    virtual ~IFormatT() = default;
};

template <class TCHAR> class ISheetT {
public:
    // Any row and column, used or not; cells never touched are EMPTY.
    virtual CellType cellType(int row, int col) const = 0;
    virtual double readNum(int row, int col, IFormatT<TCHAR>** format = nullptr) const = 0;
    virtual const TCHAR* readStr(int row, int col, IFormatT<TCHAR>** format = nullptr) = 0;
    virtual bool readBool(int row, int col, IFormatT<TCHAR>** format = nullptr) const = 0;
    // The cell's format, or null when there is no cell.
    virtual IFormatT<TCHAR>* cellFormat(int row, int col) const = 0;
    // One past the last row and column holding a value.
    virtual int lastRow() const = 0;
    virtual int lastCol() const = 0;

protected:
    virtual ~ISheetT() = default;
};

template <class TCHAR> class IBookT {
public:
    // Reads the workbook's structure; sheets are read when first asked for.
    virtual bool load(const TCHAR* filename, const TCHAR* tempFile = nullptr) = 0;
    virtual int sheetCount() = 0;
    virtual const TCHAR* getSheetName(int index) = 0;
    // Null when the index is out of range or the sheet cannot be read.
    virtual ISheetT<TCHAR>* getSheet(int index) = 0;
    virtual const TCHAR* customNumFormat(int fmt) = 0;
    virtual bool isDate1904() = 0;
    virtual bool setLocale(const char* locale) = 0;
    // Why the last load or getSheet failed.
    virtual const char* errorMessage() const = 0;
    virtual void release() = 0;

protected:
    virtual ~IBookT() = default;
};

typedef IBookT<char> Book;
typedef ISheetT<char> Sheet;
typedef IFormatT<char> Format;

}  // namespace libxl

// A new, empty book for .xlsx files; null when the library cannot start.
libxl::IBookT<char>* xlCreateXMLBookA();
