/*
 * Writes the shader table in two passes. The first writes the records, with a reference for each
 * non-empty binary block, and queues those blocks; the second appends the queued blocks after the
 * last record and binds their labels. Records without a layoutVersion stop after the attributes
 * and queue nothing.
 */
#include "Files/Runner/Writer/Writer_Shader.h"

namespace writer {

namespace {

constexpr uint32_t EXTENDED_LAYOUT = 0x80000000u;

// A block's offset (resolved later), or 0 for an empty block.
Label BlockLabel(Container& container, const std::vector<uint8_t>& block)
{
    return block.empty() ? Label{} : container.NewLabel();
}

} // namespace

void WriteShaders(Container& container, const std::vector<std::optional<ShaderRecord>>& shaders)
{
    ChunkBody& body = container.Chunk("SHDR");
    // Holds pointers into the caller's shaders, which stay in place until the second pass has read
    // them.
    std::vector<std::pair<Label, const std::vector<uint8_t>*>> blocks;
    WriteTable(container, body, shaders, [&](const ShaderRecord& shader) {
        body.String(shader.name);
        // The top bit marks that a version word follows the attributes: type 1 becomes 0x80000001.
        body.U32(shader.layoutVersion.has_value() ? shader.type | EXTENDED_LAYOUT : shader.type);
        for (const auto& source : shader.sources) {
            if (source.has_value())
                body.String(*source);
            else
                body.Null();
        }
        body.U32(static_cast<uint32_t>(shader.attributes.size()));
        for (const std::string& attribute : shader.attributes)
            body.String(attribute);
        if (!shader.layoutVersion.has_value())
            return;
        const uint32_t version = *shader.layoutVersion;
        body.U32(version);
        // Version 0 adds the version word alone, version 1 four pairs of reference and size,
        // version 2 and up two more pairs whose second word is 0.
        if (version >= 1) {
            for (const auto& block : shader.precompiled) {
                const Label label = BlockLabel(container, block);
                body.RefOrNull(label);
                body.U32(static_cast<uint32_t>(block.size()));
                if (label.Valid())
                    blocks.emplace_back(label, &block);
            }
        }
        if (version >= 2) {
            for (const auto& block : shader.extraData) {
                const Label label = BlockLabel(container, block);
                body.RefOrNull(label);
                body.U32(0); // not read
                if (label.Valid())
                    blocks.emplace_back(label, &block);
            }
        }
    });
    for (const auto& [label, block] : blocks) {
        body.Align(4);
        body.Bind(label);
        body.Bytes(block->data(), block->size());
    }
}

} // namespace writer
