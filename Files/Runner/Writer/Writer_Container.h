// Writing game-data containers: "FORM", its length, then the chunks in the
// file order. Chunk bodies are written as bytes with references (to
// strings, or to labelled places in any chunk) that are resolved to
// absolute offsets when the file is finished.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// A place in some chunk body that other places can point at.
struct Label
{
    int id = -1;
    bool Valid() const { return id >= 0; }
};

class Container;

/// The body of one chunk.
class ChunkBody
{
public:
    void U8(uint8_t value);
    void I16(int16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void Bytes(const void* data, size_t size);
    /// Zero bytes up to the next multiple of `alignment`.
    void Align(size_t alignment);
    /// A 32-bit offset to the text of `text` in the string pool.
    void String(const std::string& text);
    /// String, or a 32-bit 0 (no text) for an empty text.
    void StringOrNull(const std::string& text);
    /// A 32-bit 0: no string, no record.
    void Null() { U32(0); }
    /// A 32-bit absolute offset of a label (resolved when finished).
    void Ref(Label label);
    /// A 32-bit absolute offset of a label, or 0 for an invalid label.
    void RefOrNull(Label label);
    /// Binds `label` to the current position of this body.
    void Bind(Label label);
    /// Writes a 32-bit count and then a reference per label.
    void RefList(const std::vector<Label>& labels);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    /// Overwrites 4 bytes at a position already written.
    void PatchU32(size_t position, uint32_t value);

private:
    friend class Container;
    explicit ChunkBody(Container* owner) : m_owner(owner) {}

    Container* m_owner;
    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<size_t, int>> m_labelRefs;          // position, label
    std::vector<std::pair<size_t, std::string>> m_stringRefs; // position, text
};

/// A whole container under construction.
class Container
{
public:
    Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    /// A new label, bound later with ChunkBody::Bind.
    Label NewLabel();

    /// The body of the chunk with this tag (created on first use). Chunks
    /// are written in the game file's order (GEN8 OPTN EXTN SOND AGRP SPRT
    /// BGND PATH SCPT SHDR FONT TMLN OBJT ROOM DAFL TPAG CODE VARI FUNC STRG
    /// TXTR AUDO); other tags follow in the order they were made.
    ChunkBody& Chunk(const std::string& tag);
    bool HasChunk(const std::string& tag) const { return m_chunks.count(tag) != 0; }

    /// Lays out the file and resolves every reference. The STRG chunk is
    /// written here from the string pool (a count, an offset per string,
    /// then each string as its length, its text and a NUL); it exists
    /// whenever some string was used. Fails (empty result, `error` set) on
    /// an unbound label.
    std::vector<uint8_t> Finish(std::string* error = nullptr);

private:
    friend class ChunkBody;
    int InternString(const std::string& text);

    std::map<std::string, ChunkBody*> m_chunks;
    std::vector<std::unique_ptr<ChunkBody>> m_owned;
    std::vector<std::string> m_madeOrder;
    int m_labelCount = 0;
    std::map<int, std::pair<ChunkBody*, size_t>> m_bound;
    std::vector<std::string> m_strings;
    std::map<std::string, int> m_stringIndex;
};

/// A new label for each filled slot of a table, an invalid one for each
/// empty slot (written as offset 0 by RefList).
template <typename T> std::vector<Label> SlotLabels(Container& container, const std::vector<std::optional<T>>& slots)
{
    std::vector<Label> labels;
    for (const auto& slot : slots)
        labels.push_back(slot.has_value() ? container.NewLabel() : Label{});
    return labels;
}

/// Writes a table of records: the count, an offset per slot (0 for an
/// empty one), then each filled slot's record, written by `write` at the
/// place its offset points to.
template <typename T, typename Write>
void WriteTable(Container& container, ChunkBody& body, const std::vector<std::optional<T>>& slots, Write write)
{
    std::vector<Label> labels = SlotLabels(container, slots);
    body.RefList(labels);
    for (size_t i = 0; i < slots.size(); i++) {
        if (!slots[i].has_value())
            continue;
        body.Bind(labels[i]);
        write(*slots[i]);
    }
}

} // namespace writer
