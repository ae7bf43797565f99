// Unpacking a zip archive into a folder (zip_unzip).
//
// Archives come from anywhere (downloads, the save folder), so nothing in
// them is trusted: entry names are checked before they become paths, each
// entry is read by its index (a name lookup could pick another entry whose
// name differs only in case), and sizes are capped on the bytes that really
// arrive, not on what the archive declares.
#include "Files/IO/IO_Unzip.h"

#include "Files/Code/Code_Console.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

UnzipLimitsRecord UnzipLimits;

namespace {

namespace fs = std::filesystem;

// Bytes asked of the archive per read.
constexpr size_t READ_CHUNK = 64 * 1024;

// The folders and file name an entry name spells, or nothing when the name
// is empty, absolute or has a ".." segment. Empty and "." segments are
// dropped.
std::optional<std::vector<std::string>> EntrySegments(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return std::nullopt;
    std::vector<std::string> segments;
    std::string text(name);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string segment = text.substr(start, end - start);
        if (segment == "..")
            return std::nullopt;
        if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        start = end + 1;
    }
    if (segments.empty())
        return std::nullopt;
    return segments;
}

// Writes `data` as target/segments..., making the folders on the way. A
// link or a file standing where a folder must be, or anything but a plain
// file where the file goes, refuses the write: every byte lands inside the
// target folder.
bool WriteInside(const fs::path& target, const std::vector<std::string>& segments, const std::vector<uint8_t>& data)
{
    std::error_code error;
    fs::path path = target;
    for (size_t i = 0; i + 1 < segments.size(); i++) {
        path /= segments[i];
        fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) {
            fs::create_directory(path, error);
            status = fs::symlink_status(path, error);
        }
        if (status.type() != fs::file_type::directory)
            return false;
    }
    path /= segments.back();
    fs::file_status status = fs::symlink_status(path, error);
    if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

// Reads the whole entry, at most `limit` bytes; nothing when a read fails
// or the entry holds more.
std::optional<std::vector<uint8_t>> ReadEntry(zip_t* archive, zip_uint64_t index, uint64_t limit)
{
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr)
        return std::nullopt;
    std::vector<uint8_t> data;
    std::vector<uint8_t> chunk(READ_CHUNK);
    bool ok = true;
    for (;;) {
        zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (data.size() + static_cast<uint64_t>(got) > limit) {
            ok = false;
            break;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
    zip_fclose(file);
    if (!ok)
        return std::nullopt;
    return data;
}

} // namespace

int32_t Command_Unzip(const char* archivePath, const char* targetFolder)
{
    int errorCode = 0;
    zip_t* archive = archivePath != nullptr ? zip_open(archivePath, ZIP_RDONLY, &errorCode) : nullptr;
    if (archive == nullptr) {
        DebugConsole->Output("Unable to open %s for decompression\n", archivePath != nullptr ? archivePath : "");
        return 0;
    }
    zip_int64_t entries = std::max<zip_int64_t>(zip_get_num_entries(archive, 0), 0);
    fs::path target(targetFolder != nullptr ? targetFolder : "");
    std::error_code error;
    if (!target.empty())
        fs::create_directories(target, error);

    uint64_t total = 0;
    for (zip_int64_t i = 0; i < entries; i++) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0)
            continue;
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size == 0)
            continue;
        // A refused target folder comes as an empty path: nothing can be
        // written, rather than everything at the root.
        if (target.empty()) {
            DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        std::optional<std::vector<std::string>> segments = EntrySegments(stat.name);
        if (!segments) {
            DebugConsole->Output("UNZIP: Refused entry with an unsafe name: %s\n", stat.name);
            continue;
        }
        uint64_t left = UnzipLimits.maxTotalBytes - std::min(total, UnzipLimits.maxTotalBytes);
        uint64_t limit = std::min(UnzipLimits.maxEntryBytes, left);
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
            DebugConsole->Output("UNZIP: Refused entry over the size limit: %s\n", stat.name);
            continue;
        }
        std::optional<std::vector<uint8_t>> data = ReadEntry(archive, index, limit);
        if (!data) {
            DebugConsole->Output("UNZIP: Failed to read compressed file entry %s\n", stat.name);
            continue;
        }
        total += data->size();
        if (!WriteInside(target, *segments, *data))
            DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_discard(archive);
    return static_cast<int32_t>(std::min<zip_int64_t>(entries, INT32_MAX));
}
