#include "xl/XlsxArchive.h"

#include <zip.h>

namespace Xlsx {

namespace {

constexpr size_t kChunk = 1 << 16;

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

Archive::~Archive() { Close(); }

Archive::Archive(Archive&& other) noexcept : zip_(other.zip_) { other.zip_ = nullptr; }

Archive& Archive::operator=(Archive&& other) noexcept
{
    if (this != &other) {
        Close();
        zip_ = other.zip_;
        other.zip_ = nullptr;
    }
    return *this;
}

bool Archive::Open(const std::string& path, std::string& error)
{
    Close();
    int code = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (zip_ == nullptr) {
        error = "cannot open '" + path + "' as a zip archive: " + ZipErrorText(code);
        return false;
    }
    return true;
}

void Archive::Close()
{
    if (zip_ != nullptr) {
        zip_discard(zip_);
        zip_ = nullptr;
    }
}

bool Archive::Has(const std::string& name) const
{
    return zip_ != nullptr && zip_name_locate(zip_, name.c_str(), 0) >= 0;
}

unsigned long long Archive::Size(const std::string& name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_ == nullptr || zip_stat(zip_, name.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0)
        return 0;
    // Deflate turns one byte into at most 1032.
    constexpr unsigned long long kMostInflation = 1032;
    if ((st.valid & ZIP_STAT_COMP_SIZE) != 0 && st.size / kMostInflation > st.comp_size)
        return st.comp_size * kMostInflation;
    return st.size;
}

bool Archive::Stream(const std::string& name, const std::function<bool(const char*, size_t)>& sink,
                     std::string& error) const
{
    if (zip_ == nullptr) {
        error = "no archive";
        return false;
    }
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (file == nullptr) {
        error = "cannot read part " + name + ": " + zip_strerror(zip_);
        return false;
    }
    char buffer[kChunk];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            error = "damaged part " + name + ": " + zip_file_strerror(file);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!sink(buffer, static_cast<size_t>(got))) {
            error = "stopped reading part " + name;
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok;
}

}  // namespace Xlsx
