// Unpacking a zip archive into a folder (zip_unzip). Main thread only.
#pragma once

#include <cstdint>

/// Caps on what one archive may write, against archives that unpack to far
/// more than they hold. Tests lower them.
struct UnzipLimitsRecord
{
    uint64_t maxEntryBytes = 256ull << 20; // one entry
    uint64_t maxTotalBytes = 1ull << 30;   // all entries of one archive
};
extern UnzipLimitsRecord UnzipLimits;

/// Writes every file entry of the zip archive at `archivePath` into
/// `targetFolder` (created when missing) as "<target>/<entry name>",
/// reading each entry by its exact index. Entries of size 0 (folders and
/// empty files) write nothing. An entry whose name is absolute or has a
/// ".." segment, one that would pass through a link, and one over the size
/// caps is skipped with a log line; nothing is ever written outside the
/// target folder. Answers the archive's entry count (folders included), or
/// 0 when it cannot be opened ("Unable to open %s for decompression").
int32_t Command_Unzip(const char* archivePath, const char* targetFolder);
