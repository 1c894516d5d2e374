#pragma once
// The zip package of a workbook: a move-only owner of the libzip handle.
#include <functional>
#include <string>

struct zip;

namespace Xlsx {

class Archive {
public:
    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&& other) noexcept;

    // Opens a zip file read-only; false with `error` set when it is missing
    // or not a (sound) zip archive.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return zip_ != nullptr; }

    bool Has(const std::string& name) const;
    // The inflated size the entry declares, but never more than its stored
    // bytes can inflate to (a header may claim anything); 0 when missing or
    // unknown.
    unsigned long long Size(const std::string& name) const;
    // Inflates the entry chunk by chunk into `sink`, which returns false to
    // stop. False when missing or damaged, or when the sink stopped.
    bool Stream(const std::string& name, const std::function<bool(const char*, size_t)>& sink,
                std::string& error) const;

private:
    struct zip* zip_ = nullptr;
};

}  // namespace Xlsx
