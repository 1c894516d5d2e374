/*
 * Reads named parts out of a zip package through one libzip handle, which the archive object owns.
 * Streaming an entry first tries a direct zlib inflation of its raw compressed bytes, with its own
 * CRC and size check at the end. When that path declines or finds something wrong, libzip reads
 * the entry again from the start, and the count of bytes already handed to the sink says how many
 * to drop. The sink thus gets one unbroken sequence whichever path finishes, and can end the
 * reading by returning false.
 */
#include "xl/XlsxArchive.h"

#include <zip.h>
#include <zlib.h>

#include "xl/Crc32.h"

namespace Xlsx {

namespace {

constexpr size_t kChunk = 1 << 16;

// zip_open reports failure as a bare code because there is no handle to ask, so a temporary error
// object turns it into words. The text belongs to that object and is copied before zip_error_fini
// releases it.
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

// The source gives up its handle, so a single owner is left to discard it.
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
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, so an archive whose structures
    // disagree fails here instead of at a later read.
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
    // Dividing the declared size avoids the overflow that multiplying the stored size could cause.
    // With 10 stored bytes and a declared 1000000, 1000000 / 1032 is 968, more than 10, so 10320
    // is returned.
    if ((st.valid & ZIP_STAT_COMP_SIZE) != 0 && st.size / kMostInflation > st.comp_size)
        return st.comp_size * kMostInflation;
    return st.size;
}

namespace {

// kNotTaken does not mean that nothing was delivered: the direct path may give up halfway, and the
// caller then resumes by the delivered count.
enum class Direct { kDone, kStopped, kNotTaken };

// Inflates a deflated, unencrypted entry with zlib directly, reading its
// compressed bytes through libzip: the same inflater on the same bytes,
// chunk for chunk as zip_fread gives them, with a faster check of the CRC.
// Any entry or stream that is not plainly sound (damaged data, a stream cut
// short, a CRC or size that does not match) is left to libzip, which then
// reads again past the `delivered` bytes and reports its own error.
[[gnu::noinline]] Direct InflateDirect(zip_t* zip, const std::string& name,
                                       const std::function<bool(const char*, size_t)>& sink, zip_uint64_t& delivered)
{
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return Direct::kNotTaken;
    constexpr zip_uint64_t kMethods = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & kMethods) != kMethods || st.comp_method != ZIP_CM_DEFLATE || st.encryption_method != ZIP_EM_NONE)
        return Direct::kNotTaken;
    zip_file_t* raw = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    if (raw == nullptr)
        return Direct::kNotTaken;
    z_stream stream{};
    // Negative window bits select raw deflate data, since zip entries carry no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        zip_fclose(raw);
        return Direct::kNotTaken;
    }
    unsigned char in[kChunk];
    unsigned char out[kChunk];
    bool inputEnded = false;
    uint32_t crc = 0;
    zip_uint64_t size = 0;
    Direct result = Direct::kNotTaken;
    for (;;) {
        stream.next_out = out;
        stream.avail_out = kChunk;
        bool ended = false;
        bool sound = true;
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0 && !inputEnded) {
                const zip_int64_t got = zip_fread(raw, in, sizeof in);
                if (got < 0) {
                    sound = false;
                    break;
                }
                // At the end of the input avail_in stays 0, so an unfinished stream makes inflate
                // return Z_BUF_ERROR with inputEnded set, which the test below counts as unsound.
                // Without the flag a stream cut short would loop here forever.
                inputEnded = got == 0;
                stream.next_in = in;
                stream.avail_in = static_cast<uInt>(got);
            }
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended = true;
                break;
            }
            // Z_BUF_ERROR with input left to read only asks for it.
            if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_in == 0 && !inputEnded)) {
                sound = false;
                break;
            }
        }
        if (!sound)
            break;
        const size_t produced = kChunk - stream.avail_out;
        crc = Crc32(crc, out, produced);
        size += produced;
        // The check comes before the last chunk goes out, so on a mismatch that chunk is neither
        // delivered nor counted, and libzip reads it again.
        if (ended &&
            (((st.valid & ZIP_STAT_CRC) != 0 && st.crc != crc) || ((st.valid & ZIP_STAT_SIZE) != 0 && st.size != size)))
            break;
        if (produced > 0 && !sink(reinterpret_cast<const char*>(out), produced)) {
            delivered += produced;
            result = Direct::kStopped;
            break;
        }
        delivered += produced;
        if (ended) {
            result = Direct::kDone;
            break;
        }
    }
    inflateEnd(&stream);
    zip_fclose(raw);
    return result;
}

}  // namespace

bool Archive::Stream(const std::string& name, const std::function<bool(const char*, size_t)>& sink,
                     std::string& error) const
{
    if (zip_ == nullptr) {
        error = "no archive";
        return false;
    }
    zip_uint64_t delivered = 0;
    switch (InflateDirect(zip_, name, sink, delivered)) {
    case Direct::kDone:
        return true;
    case Direct::kStopped:
        error = "stopped reading part " + name;
        return false;
    case Direct::kNotTaken:
        break;
    }
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (file == nullptr) {
        error = "cannot read part " + name + ": " + zip_strerror(zip_);
        return false;
    }
    char buffer[kChunk];
    bool ok = true;
    // What the direct inflation handed on already: the same bytes libzip
    // gives, read again and dropped.
    for (zip_uint64_t skip = delivered; skip > 0;) {
        const zip_int64_t got = zip_fread(file, buffer, skip < kChunk ? skip : kChunk);
        if (got <= 0)
            break;
        skip -= static_cast<zip_uint64_t>(got);
    }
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
