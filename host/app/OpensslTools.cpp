/*
 * Drives the openssl command line in a folder given by the caller and hands results from step to
 * step as files there. Run starts a command with that folder as its working folder, so bare names
 * such as sign.pem resolve inside it, and the chains of conditions stop at the first step that
 * fails. MakeSigningKey must come before Sign and MakeAuthority before MakeServerCertificate,
 * because the later call reads files the earlier one leaves. Base64 and Sha256Hex work in memory
 * through libcrypto instead.
 */
#include "app/OpensslTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include <openssl/evp.h>

#include "seams/Spawn.h"

namespace HostApp::Openssl {

namespace {

// openssl's chatter goes nowhere; only its exit status counts.
bool Run(std::vector<std::string> argv, const std::string& folder)
{
    // The first slot is only a placeholder, so argv must not be empty; the absolute path written
    // here means PATH plays no part.
    argv[0] = "/usr/bin/openssl";
    Seams::SpawnOptions options;
    options.workingFolder = folder;
    options.quiet = true;
    return Seams::SpawnAndWait(argv, options) == 0;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    // The check is made on the open descriptor, so it holds for the very file being read even if
    // the path changes meanwhile.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string text;
    char block[65536];
    // The loop ends at end of file, where read gives 0. An interrupted read (EINTR) matches
    // neither branch and is tried again. The text reaches out only after a full read, so a failure
    // leaves out as it was.
    for (ssize_t got = 0; ok && (got = read(fd, block, sizeof block)) != 0;) {
        if (got < 0 && errno != EINTR)
            ok = false;
        else if (got > 0)
            text.append(block, static_cast<size_t>(got));
    }
    close(fd);
    if (ok)
        out = std::move(text);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open or write leaves the stream in a failed state; flushing first lets errors of
    // the buffered bytes count too.
    return static_cast<bool>(out.flush());
}

bool MakeSigningKey(const std::string& folder, std::string& publicPoint)
{
    std::string der;
    // The size test keeps the subtraction below from wrapping. The point is the byte 04 followed
    // by X and Y of 32 bytes each, 65 in all, so a 91-byte key file is cut at offset 26.
    if (!Run({"openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "sign.pem"}, folder) ||
        !Run({"openssl", "ec", "-in", "sign.pem", "-pubout", "-outform", "DER", "-out", "sign.pub.der"}, folder) ||
        !ReadWholeFile(folder + "/sign.pub.der", der) || der.size() < 65)
        return false;
    // The SubjectPublicKeyInfo ends in the uncompressed point.
    publicPoint = der.substr(der.size() - 65);
    return true;
}

bool Sign(const std::string& folder, const std::string& message, std::string& der)
{
    return WriteWholeFile(folder + "/message.bin", message) &&
           Run({"openssl", "dgst", "-sha256", "-sign", "sign.pem", "-out", "message.sig", "message.bin"}, folder) &&
           ReadWholeFile(folder + "/message.sig", der);
}

bool MakeAuthority(const std::string& folder)
{
    // Signing with openssl ca needs a database and a serial file beforehand, hence the empty
    // index.txt and the serial.txt that starts at 01. With copy_extensions set to none, extensions
    // come from the signing step and not from the request.
    const std::string config = "[ca]\ndefault_ca = local\n[local]\ndatabase = index.txt\nnew_certs_dir = .\n"
                               "serial = serial.txt\ndefault_md = sha256\npolicy = any\ncopy_extensions = none\n"
                               "[any]\ncommonName = supplied\n";
    return WriteWholeFile(folder + "/ca.cnf", config) && WriteWholeFile(folder + "/index.txt", "") &&
           WriteWholeFile(folder + "/serial.txt", "01\n") &&
           Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=KESTRIX Vantor local test authority", "-days",
                "2"},
               folder);
}

bool MakeServerCertificate(const std::string& folder, const std::string& name, const std::string& altName, bool expired)
{
    std::vector<std::string> sign = {"openssl",     "ca",       "-batch",      "-config", "ca.cnf",      "-cert",
                                     "ca.pem",      "-keyfile", "ca.key",      "-in",     name + ".csr", "-out",
                                     name + ".pem", "-extfile", name + ".ext", "-notext"};
    if (expired)
        sign.insert(sign.end(), {"-startdate", "20200101000000Z", "-enddate", "20200102000000Z"});
    else
        sign.insert(sign.end(), {"-days", "2"});
    // The extension file and the request must exist before the signing command reads them. For the
    // name "srv" the folder ends up with srv.ext, srv.key, srv.csr and srv.pem.
    return WriteWholeFile(folder + "/" + name + ".ext", "subjectAltName=" + altName + "\n") &&
           Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
               folder) &&
           Run(sign, folder);
}

std::string Base64(const std::string& bytes)
{
    // EVP_EncodeBlock ends its output with a zero byte, hence the extra 1: 4 input bytes reserve 4
    // * 2 + 1 = 9 characters, 8 are reported, and the resize drops the last.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // The high half goes first, so the byte 0xA7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace HostApp::Openssl
