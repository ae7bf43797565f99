/*
 * Collects chunk bodies as growing byte arrays and joins them into one file at the end. While a
 * body is written, absolute offsets are unknown, so each reference puts down a 32-bit zero and
 * notes its position with a label id or a text. Finish builds the string pool, fixes the order and
 * place of the bodies, patches the noted positions and then copies everything out. Labels and
 * strings belong to the container, which lets any chunk refer to a place in another, written
 * earlier or later.
 */
#include "Files/Runner/Writer/Writer_Container.h"

#include <algorithm>
#include <cstring>

namespace writer {

namespace {

// The order of chunks in a game file.
const char* const FILE_ORDER[] = {"GEN8", "GEN7", "GENL", "OPTN", "EXTN", "SOND", "AGRP", "SPRT",
                                  "BGND", "PATH", "SCPT", "SHDR", "FONT", "TMLN", "OBJT", "ROOM",
                                  "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};

// Copies the value in the host's byte order; the four bytes must already exist.
void PutU32(std::vector<uint8_t>& bytes, size_t position, uint32_t value)
{
    std::memcpy(bytes.data() + position, &value, 4);
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    size_t at = bytes.size();
    bytes.resize(at + 4);
    PutU32(bytes, at, value);
}

} // namespace

void ChunkBody::U8(uint8_t value)
{
    m_bytes.push_back(value);
}

void ChunkBody::I16(int16_t value)
{
    Bytes(&value, sizeof value);
}

void ChunkBody::U32(uint32_t value)
{
    Bytes(&value, sizeof value);
}

void ChunkBody::U64(uint64_t value)
{
    Bytes(&value, sizeof value);
}

void ChunkBody::F32(float value)
{
    Bytes(&value, sizeof value);
}

void ChunkBody::Bytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ChunkBody::Align(size_t alignment)
{
    while (m_bytes.size() % alignment != 0)
        m_bytes.push_back(0);
}

void ChunkBody::String(const std::string& text)
{
    m_owner->InternString(text);
    // The position is noted before the placeholder is appended, so it names the placeholder's
    // first byte.
    m_stringRefs.emplace_back(m_bytes.size(), text);
    U32(0);
}

void ChunkBody::StringOrNull(const std::string& text)
{
    if (text.empty())
        Null();
    else
        String(text);
}

void ChunkBody::Ref(Label label)
{
    // An invalid label is noted too, as id -1, and Finish fails unless that id was bound;
    // RefOrNull is the one for optional targets.
    m_labelRefs.emplace_back(m_bytes.size(), label.id);
    U32(0);
}

void ChunkBody::RefOrNull(Label label)
{
    if (label.Valid())
        Ref(label);
    else
        Null();
}

void ChunkBody::Bind(Label label)
{
    // Stores a position relative to this body. Binding the same label again replaces the earlier
    // place.
    m_owner->m_bound[label.id] = {this, m_bytes.size()};
}

void ChunkBody::RefList(const std::vector<Label>& labels)
{
    U32(static_cast<uint32_t>(labels.size()));
    for (Label label : labels)
        RefOrNull(label);
}

void ChunkBody::PatchU32(size_t position, uint32_t value)
{
    PutU32(m_bytes, position, value);
}

Container::Container() = default;

Label Container::NewLabel()
{
    // Ids count up from 0 per container, so a label means nothing in another container.
    return Label{m_labelCount++};
}

ChunkBody& Container::Chunk(const std::string& tag)
{
    auto found = m_chunks.find(tag);
    if (found != m_chunks.end())
        return *found->second;
    // The constructor is private, so std::make_unique could not call it. Each body has its own
    // heap object, which keeps returned references valid as more chunks are made.
    m_owned.push_back(std::unique_ptr<ChunkBody>(new ChunkBody(this)));
    m_chunks[tag] = m_owned.back().get();
    m_madeOrder.push_back(tag);
    return *m_owned.back();
}

int Container::InternString(const std::string& text)
{
    // Equal texts share one index and are stored once in the pool.
    auto found = m_stringIndex.find(text);
    if (found != m_stringIndex.end())
        return found->second;
    int index = static_cast<int>(m_strings.size());
    m_strings.push_back(text);
    m_stringIndex[text] = index;
    return index;
}

std::vector<uint8_t> Container::Finish(std::string* error)
{
    // The string pool becomes the STRG body; remember where each text lies.
    std::vector<size_t> textPositions;
    if (!m_strings.empty()) {
        // Must come before the order is collected, so that a STRG chunk created here is included.
        // Bytes put into it earlier are dropped.
        ChunkBody& strg = Chunk("STRG");
        strg.m_bytes.clear();
        strg.m_labelRefs.clear();
        strg.m_stringRefs.clear();
        strg.U32(static_cast<uint32_t>(m_strings.size()));
        size_t tablePosition = strg.Size();
        for (size_t i = 0; i < m_strings.size(); i++)
            strg.U32(0);
        for (size_t i = 0; i < m_strings.size(); i++) {
            strg.Align(4);
            strg.U32(static_cast<uint32_t>(m_strings[i].size()));
            // Taken after the length word, so references land on the text itself. For "ab" and "c"
            // the table ends at 12, and the texts lie at 16 and 24.
            textPositions.push_back(strg.Size());
            strg.Bytes(m_strings[i].data(), m_strings[i].size());
            strg.U8(0);
        }
        // The table entries point at the texts: resolved with the rest.
        for (size_t i = 0; i < m_strings.size(); i++)
            strg.m_stringRefs.emplace_back(tablePosition + 4 * i, m_strings[i]);
    }

    std::vector<std::string> order;
    for (const char* tag : FILE_ORDER)
        if (m_chunks.count(tag))
            order.push_back(tag);
    for (const std::string& tag : m_madeOrder)
        if (std::find(order.begin(), order.end(), tag) == order.end())
            order.push_back(tag);

    // Lay out: every body padded to 4 bytes, its offset after tag and length.
    std::map<const ChunkBody*, size_t> bodyOffsets;
    // Skips "FORM" and its length. The first body thus starts at 16; if it has 12 bytes, the next
    // starts at 36.
    size_t cursor = 8;
    for (const std::string& tag : order) {
        ChunkBody* body = m_chunks[tag];
        // Padding before Size() is read makes it count in the chunk's stored length.
        body->Align(4);
        bodyOffsets[body] = cursor + 8;
        cursor += 8 + body->Size();
    }

    size_t strgOffset = m_strings.empty() ? 0 : bodyOffsets[m_chunks["STRG"]];
    // Patching waits until every body has its offset, since references may cross chunks in both
    // directions.
    for (const std::string& tag : order) {
        ChunkBody* body = m_chunks[tag];
        for (const auto& [position, label] : body->m_labelRefs) {
            auto bound = m_bound.find(label);
            if (bound == m_bound.end()) {
                if (error != nullptr)
                    *error = "unbound label " + std::to_string(label) + " referenced from " + tag;
                return {};
            }
            body->PatchU32(position, static_cast<uint32_t>(bodyOffsets[bound->second.first] + bound->second.second));
        }
        for (const auto& [position, text] : body->m_stringRefs)
            body->PatchU32(position, static_cast<uint32_t>(strgOffset + textPositions[m_stringIndex[text]]));
    }

    std::vector<uint8_t> file;
    file.reserve(cursor);
    file.insert(file.end(), {'F', 'O', 'R', 'M'});
    // The stored length leaves out the 8 bytes of "FORM" and the length itself.
    AppendU32(file, static_cast<uint32_t>(cursor - 8));
    for (const std::string& tag : order) {
        const ChunkBody* body = m_chunks[tag];
        // A shorter tag is filled up with NULs and a longer one cut to four bytes.
        char tagBytes[4] = {};
        std::memcpy(tagBytes, tag.data(), std::min<size_t>(tag.size(), 4));
        file.insert(file.end(), tagBytes, tagBytes + 4);
        AppendU32(file, static_cast<uint32_t>(body->Size()));
        file.insert(file.end(), body->Data().begin(), body->Data().end());
    }
    return file;
}

} // namespace writer
