/*
 * Puts cell elements that were kept aside back into a finished workbook. keep() appends each
 * element to one temporary file and returns the next numbered marker. replace() then copies the
 * zip into a second unnamed temporary file: every part except the sheet goes across still
 * compressed, and the sheet is streamed through patchSheet, which swaps the markers for the kept
 * bytes in order. Only when each marker has been found is the result copied over the original
 * file. keep() must therefore be called in the order the markers appear in the sheet.
 */
#include "join/WorkbookPatch.h"

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

#include "join/WorkbookCheck.h"
#include "platform/TempFolder.h"

namespace korvelin {
namespace {

constexpr std::size_t kBuffer = 1 << 16;

// zipOpen64 takes a path, so the unnamed file is reached through its descriptor's entry under
// /proc.
std::string fdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

Error patchFailed(const std::string& why) {
    return Error{"The workbook's longest cells could not be put in place: " + why + "."};
}

// Copies the current part of `from` to `to` as it is stored, compressed.
bool copyRaw(unzFile from, zipFile to, const char* name, const unz_file_info64& info) {
    int method = 0, level = 0;
    // The last argument asks for the stored compressed bytes, so the part is never inflated.
    if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK) return false;
    zip_fileinfo zi{};
    zi.dosDate = info.dosDate;
    zi.internal_fa = info.internal_fa;
    zi.external_fa = info.external_fa;
    // Opens the new entry raw, with the source's method and level, so those bytes can go in as
    // they are.
    bool ok = zipOpenNewFileInZip2_64(to, name, &zi, nullptr, 0, nullptr, 0, nullptr, method, level,
                                      1, 1) == ZIP_OK;
    std::array<char, kBuffer> buffer{};
    int n = 0;
    while (ok && (n = unzReadCurrentFile(from, buffer.data(), buffer.size())) > 0)
        ok = zipWriteInFileInZip(to, buffer.data(), static_cast<unsigned>(n)) == ZIP_OK;
    ok = ok && n == 0;
    // A raw entry cannot work out its own size and CRC, so the recorded ones are passed in. The
    // entry is closed even after a failure.
    ok = zipCloseFileInZipRaw64(to, info.uncompressed_size, info.crc) == ZIP_OK && ok;
    return unzCloseCurrentFile(from) == UNZ_OK && ok;
}

// The patched copy takes the written file's place, byte for byte.
Status copyBack(int from, const std::string& path) {
    // There is no O_CREAT: the workbook at path must already exist, and it is truncated before the
    // copy.
    const int target = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // The copy starts from the beginning whatever the descriptor's current offset is.
    bool ok = target >= 0 && ::lseek(from, 0, SEEK_SET) == 0;
    std::array<char, kBuffer> buffer{};
    for (ssize_t n; ok && (n = ::read(from, buffer.data(), buffer.size())) != 0;)
        ok = n > 0 && ::write(target, buffer.data(), static_cast<std::size_t>(n)) == n;
    const int error = errno;
    if (target >= 0) ok = ::close(target) == 0 && ok;
    if (!ok) return patchFailed(error ? std::strerror(error) : "the zip could not be copied back");
    return {};
}

}  // namespace

WorkbookPatch::WorkbookPatch() {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    marker_ = "korvelin-long-cell-";
    // Sixteen random hex digits make it unlikely that a cell's own text matches a marker.
    for (int i = 0; i < 16; ++i) marker_ += kHex[random() & 15];
    marker_ += '-';
}

WorkbookPatch::~WorkbookPatch() {
    if (kept_) std::fclose(kept_);
}

Result<std::string> WorkbookPatch::keep(const std::string& element) {
    if (!kept_) {
        const int fd = TempFolder::unnamedFile();
        // The temporary file is created on the first kept cell only.
        if (fd < 0 || !(kept_ = ::fdopen(fd, "w+b"))) {
            // When fdopen fails, the descriptor is still open and has to be closed here.
            if (fd >= 0) ::close(fd);
            return patchFailed(std::string("no temporary file (") + std::strerror(errno) + ")");
        }
    }
    if (std::fwrite(element.data(), 1, element.size(), kept_) != element.size())
        return patchFailed(std::string("its temporary file: ") + std::strerror(errno));
    sizes_.push_back(element.size());
    // The marker's number is the element's index in sizes_, so the third kept cell gets the marker
    // followed by "2".
    return marker_ + std::to_string(sizes_.size() - 1);
}

std::string WorkbookPatch::pattern(std::size_t k) const {
    return "<t>" + marker_ + std::to_string(k) + "</t>";
}

// Copies the sheet, decompressed, with each marker's element swapped in.
bool WorkbookPatch::patchSheet(void* fromZip, void* toZip, const char* name, unsigned long dosDate,
                               std::size_t& next) {
    auto from = static_cast<unzFile>(fromZip);
    auto to = static_cast<zipFile>(toZip);
    zip_fileinfo zi{};
    zi.dosDate = dosDate;
    // The sheet's content changes, so it is inflated and then deflated again rather than copied
    // raw.
    if (unzOpenCurrentFile(from) != UNZ_OK ||
        zipOpenNewFileInZip64(to, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        return false;
    }
    const auto write = [&](const char* data, std::size_t n) {
        return zipWriteInFileInZip(to, data, static_cast<unsigned>(n)) == ZIP_OK;
    };
    std::string pending;
    std::array<char, kBuffer> buffer{};
    bool fine = true;
    int n = 0;
    while (fine && (n = unzReadCurrentFile(from, buffer.data(), buffer.size())) > 0) {
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        for (std::size_t at;
             next < sizes_.size() && (at = pending.find(pattern(next))) != std::string::npos;) {
            fine = fine && write(pending.data(), at);
            // The kept element is copied from kept_ in pieces no larger than the buffer.
            for (std::uint64_t left = sizes_[next]; fine && left > 0;) {
                const std::size_t piece = std::min<std::uint64_t>(left, buffer.size());
                fine = std::fread(buffer.data(), 1, piece, kept_) == piece &&
                       write(buffer.data(), piece);
                left -= piece;
            }
            pending.erase(0, at + pattern(next).size());
            ++next;
        }
        // Keeps what may be the start of the next marker.
        const std::size_t keep = std::min(pending.size(), pattern(next).size());
        fine = fine && write(pending.data(), pending.size() - keep);
        pending.erase(0, pending.size() - keep);
    }
    // Once the sheet is fully read, the bytes that were held back are written out.
    fine = fine && n == 0 && write(pending.data(), pending.size());
    fine = zipCloseFileInZip(to) == ZIP_OK && fine;
    return unzCloseCurrentFile(from) == UNZ_OK && fine;
}

Status WorkbookPatch::replace(const std::string& path) {
    // With nothing kept, the workbook is left as it is.
    if (sizes_.empty()) return {};
    // Flushes and rewinds kept_ so that patchSheet reads the elements from their start.
    if (std::fflush(kept_) != 0 || std::fseek(kept_, 0, SEEK_SET) != 0)
        return patchFailed(std::string("its temporary file: ") + std::strerror(errno));
    const int out = TempFolder::unnamedFile();
    if (out < 0)
        return patchFailed(std::string("no temporary file (") + std::strerror(errno) + ")");
    unzFile from = unzOpen64(path.c_str());
    zipFile to = zipOpen64(fdPath(out).c_str(), APPEND_STATUS_CREATE);
    std::size_t next = 0;
    bool ok = from && to;
    for (int more = ok ? unzGoToFirstFile(from) : UNZ_END_OF_LIST_OF_FILE; ok && more == UNZ_OK;
         more = unzGoToNextFile(from)) {
        unz_file_info64 info{};
        std::array<char, 512> name{};
        ok = unzGetCurrentFileInfo64(from, &info, name.data(), name.size(), nullptr, 0, nullptr,
                                     0) == UNZ_OK;
        if (!ok) break;
        ok = std::strcmp(name.data(), WorkbookCheck::kSheetPart) == 0
                 ? patchSheet(from, to, name.data(), info.dosDate, next)
                 : copyRaw(from, to, name.data(), info);
    }
    // Both archives are closed even when a step failed, and a failed close also fails the result.
    if (from) ok = unzClose(from) == UNZ_OK && ok;
    if (to) ok = zipClose(to, nullptr) == ZIP_OK && ok;
    // Every part was copied but some markers were not found, so the original file is not touched.
    if (ok && next != sizes_.size()) {
        ::close(out);
        return patchFailed("a cell's place was not found in the sheet");
    }
    // The workbook at path is overwritten only when the rewrite fully succeeded.
    const Status copied = ok ? copyBack(out, path) : patchFailed("the zip could not be rewritten");
    ::close(out);
    return copied;
}

}  // namespace korvelin
