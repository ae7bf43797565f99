/*
 * Builds a container in memory, locates one chunk and reads or patches words at file offsets.
 */
#include "ChunkFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace test {

void ChunkFile::Write(const char* tag, const std::function<void(writer::Container&)>& write)
{
    writer::Container container;
    write(container);
    file = container.Finish();
    offset = length = 0;
    // A failed ASSERT_TRUE only leaves Write; offset and length stay 0.
    ASSERT_TRUE(FindChunk(file, tag, &offset, &length)) << "no " << tag << " chunk";
}

uint32_t ChunkFile::Word(size_t at) const
{
    return ReadU32(file, at);
}

void ChunkFile::Patch(size_t at, uint32_t value)
{
    PutU32(file, at, value);
}

} // namespace test
