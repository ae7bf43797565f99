/*
 * Serialises a vector-sprite model into one block of bytes, run-length codes masks and saves
 * blocks as files. WriteVectorBlock drives the work: header and JPEG tables, then the items
 * through WriteItem, which descends into fills and meshes, then the sprite's totals, frames and
 * masks. All of it goes through one BlockWriter that only appends, so the order of the calls is
 * the format. Counts and lengths come before the data they describe. Masks in the model must
 * already be coded, which is what EncodeVectorMask does.
 */
#include "Files/Runner/Writer/Writer_Vector.h"

#include <cstring>
#include <fstream>

namespace writer {

namespace {

// Collects the block in memory, words lowest byte first. Padding is measured from the start of the
// block, not from where the block later lands in a file.
class BlockWriter
{
public:
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits = 0;
        // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000.
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    // A 0xAARRGGBB colour as the bytes red, green, blue, alpha.
    void Colour(uint32_t argb)
    {
        // 0xFF336699 goes out as 33 66 99 FF.
        m_bytes.push_back(static_cast<uint8_t>(argb >> 16));
        m_bytes.push_back(static_cast<uint8_t>(argb >> 8));
        m_bytes.push_back(static_cast<uint8_t>(argb));
        m_bytes.push_back(static_cast<uint8_t>(argb >> 24));
    }
    void Bytes(const std::vector<uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void Pad()
    {
        // Adds nothing when the size is already a multiple of 4; 5 bytes grow to 8.
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
    }
    void Matrix(const VectorMatrix2x3& m)
    {
        for (float value : m)
            F32(value);
    }
    template <size_t N> void Floats(const std::vector<std::array<float, N>>& list)
    {
        for (const auto& element : list)
            for (float value : element)
                F32(value);
    }
    template <size_t N> void Words(const std::vector<std::array<uint32_t, N>>& list)
    {
        for (const auto& element : list)
            for (uint32_t value : element)
                U32(value);
    }

    std::vector<uint8_t> m_bytes;
};

void WriteFill(BlockWriter& out, const VectorFillRecord& fill)
{
    // The type word decides what follows, and no length is stored, so each branch must write
    // exactly the fields of its type.
    out.I32(fill.type);
    if (fill.type == 1) {
        out.Colour(fill.colour);
    } else if (fill.type == 2) {
        out.I32(fill.gradientKind);
        out.Matrix(fill.matrix);
        // Three zero words follow the six matrix values, as they do for bitmap fills and display
        // entries.
        for (int i = 0; i < 3; ++i)
            out.U32(0);
        out.U32(static_cast<uint32_t>(fill.stops.size()));
        for (const auto& [ratio, colour] : fill.stops) {
            out.I32(ratio);
            out.Colour(colour);
        }
    } else if (fill.type == 3) {
        out.I32(fill.fillKind);
        out.I32(fill.bitmapId);
        out.Matrix(fill.matrix);
        for (int i = 0; i < 3; ++i)
            out.U32(0);
    }
}

// Writes all the counts first, then the arrays in the same order. Counts are elements, not words:
// one triangle counts as 1 and takes three words. A change to one half needs the same change in
// the other.
void WriteMesh(BlockWriter& out, const VectorMeshRecord& mesh, int32_t version)
{
    out.I32(mesh.kept);
    out.I32(mesh.fillStyle);
    out.I32(mesh.lineStyle);
    out.U32(static_cast<uint32_t>(mesh.fillPoints.size()));
    out.U32(static_cast<uint32_t>(mesh.edgePairs.size()));
    out.U32(static_cast<uint32_t>(mesh.fillTriangles.size()));
    out.U32(static_cast<uint32_t>(mesh.linePoints.size()));
    out.U32(static_cast<uint32_t>(mesh.lineTriangles.size()));
    // Version 4 has no fringe data, 5 has it for fills, 6 for lines too. The same two flags guard
    // the counts and the arrays, so they cannot disagree; fringe data in a model of a lower
    // version is left out.
    const bool fillFringe = version >= 5, lineFringe = version >= 6;
    if (fillFringe) {
        out.U32(static_cast<uint32_t>(mesh.fillFringeEdges.size()));
        out.U32(static_cast<uint32_t>(mesh.fillFringeNormals.size()));
    }
    if (lineFringe) {
        out.U32(static_cast<uint32_t>(mesh.lineFringeEdges.size()));
        out.U32(static_cast<uint32_t>(mesh.lineFringeNormals.size()));
    }
    out.Floats(mesh.fillPoints);
    out.Words(mesh.edgePairs);
    out.Words(mesh.fillTriangles);
    out.Floats(mesh.linePoints);
    out.Words(mesh.lineTriangles);
    if (fillFringe) {
        out.Words(mesh.fillFringeEdges);
        out.Floats(mesh.fillFringeNormals);
    }
    if (lineFringe) {
        out.Words(mesh.lineFringeEdges);
        out.Floats(mesh.lineFringeNormals);
    }
}

void WriteItem(BlockWriter& out, const VectorItemRecord& item, int32_t version)
{
    out.I32(item.kind);
    out.I32(item.id);
    if (item.kind == 1) {
        for (int32_t word : item.kept)
            out.I32(word);
        out.U32(static_cast<uint32_t>(item.groups.size()));
        for (const VectorStyleGroupRecord& group : item.groups) {
            // The three counts stand together ahead of the group's contents, not each before its
            // own list.
            out.U32(static_cast<uint32_t>(group.fills.size()));
            out.U32(static_cast<uint32_t>(group.lineColours.size()));
            out.U32(static_cast<uint32_t>(group.meshes.size()));
            for (const VectorFillRecord& fill : group.fills)
                WriteFill(out, fill);
            for (uint32_t colour : group.lineColours)
                out.Colour(colour);
            for (const VectorMeshRecord& mesh : group.meshes)
                WriteMesh(out, mesh, version);
        }
    } else if (item.kind == 2) {
        out.I32(item.format);
        out.I32(item.width);
        out.I32(item.height);
        // All three lengths come first, then the parts back to back. Only their end is padded:
        // parts of 3, 4 and 0 bytes get one byte of padding.
        for (const std::vector<uint8_t>& part : item.parts)
            out.U32(static_cast<uint32_t>(part.size()));
        for (const std::vector<uint8_t>& part : item.parts)
            out.Bytes(part);
        out.Pad();
    }
}

} // namespace

std::vector<uint8_t> WriteVectorBlock(const VectorSpriteRecord& sprite)
{
    BlockWriter out;
    const auto tables = static_cast<uint32_t>(sprite.jpegTables.size());
    // Only version 4 can go without a version word; for another version it is written even when
    // versionWord is false.
    if (sprite.version == 4 && !sprite.versionWord) {
        out.U32(tables);
    } else {
        // The top bit of the length word tells that a version word follows: 16 bytes of tables
        // give 0x80000010.
        out.U32(tables | 0x80000000u);
        out.I32(sprite.version);
    }
    out.Bytes(sprite.jpegTables);
    out.Pad();

    out.U32(static_cast<uint32_t>(sprite.items.size()));
    for (const VectorItemRecord& item : sprite.items)
        WriteItem(out, item, sprite.version);

    out.I32(sprite.kept);
    out.U32(static_cast<uint32_t>(sprite.frames.size()));
    out.F32(sprite.left);
    out.F32(sprite.right);
    out.F32(sprite.top);
    out.F32(sprite.bottom);
    // The mask count and size stand here, ahead of the frames, while the masks themselves come
    // last.
    out.U32(static_cast<uint32_t>(sprite.masks.size()));
    out.I32(sprite.maskWidth);
    out.I32(sprite.maskHeight);
    for (const VectorFrameRecord& frame : sprite.frames) {
        out.U32(static_cast<uint32_t>(frame.entries.size()));
        out.F32(frame.left);
        out.F32(frame.right);
        out.F32(frame.top);
        out.F32(frame.bottom);
        // Each entry has a fixed size of 25 words, 100 bytes, and is written in full even when its
        // present word is 0.
        for (const VectorEntryRecord& entry : frame.entries) {
            out.I32(entry.present);
            out.I32(entry.item);
            out.I32(entry.depth);
            out.I32(entry.clipDepth);
            for (int32_t value : entry.multiply)
                out.I32(value);
            for (int32_t value : entry.add)
                out.I32(value);
            for (float value : entry.bounds)
                out.F32(value);
            out.Matrix(entry.matrix);
            for (int i = 0; i < 3; ++i)
                out.U32(0);
        }
    }
    for (const std::vector<uint8_t>& mask : sprite.masks) {
        // The length is that of the coded bytes without the padding that follows them.
        out.U32(static_cast<uint32_t>(mask.size()));
        out.Bytes(mask);
        out.Pad();
    }
    // A member is not moved from by a plain return, so the move saves copying the whole block.
    return std::move(out.m_bytes);
}

std::vector<uint8_t> EncodeVectorMask(const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> code;
    for (size_t at = 0; at < pixels.size();) {
        // Only zero or non-zero matters, so bytes 1 and 7 fall into the same run. Runs also go on
        // across row ends, as the width is not known here.
        const bool set = pixels[at] != 0;
        size_t run = 1;
        // Seven bits hold length - 1, so a run ends at 128: 130 set pixels become 0xFF and 0x81.
        while (run < 128 && at + run < pixels.size() && (pixels[at + run] != 0) == set)
            ++run;
        code.push_back(static_cast<uint8_t>((set ? 0x80 : 0) | (run - 1)));
        at += run;
    }
    return code;
}

bool WriteVectorFile(const std::string& path, const VectorSpriteRecord& sprite)
{
    const std::vector<uint8_t> block = WriteVectorBlock(sprite);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // check covers that case too.
    return static_cast<bool>(file);
}

} // namespace writer
