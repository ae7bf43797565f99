/*
 * Writes the options chunk from one record in either of two layouts, chosen by oldLayout. The new
 * layout stores the flags as one word, while the old one spreads them between the other fields as
 * words of 0 or 1. Both end with the constants. Values carry no tag or name of their own, so the
 * order of the calls is the format.
 */
#include "Files/Runner/Writer/Writer_Options.h"

namespace writer {

namespace {

void TextOrNull(ChunkBody& body, const std::optional<std::string>& text)
{
    if (text.has_value())
        body.String(*text);
    else
        body.Null();
}

void Constants(ChunkBody& body, const std::vector<OptionConstant>& constants)
{
    body.U32(static_cast<uint32_t>(constants.size()));
    for (const OptionConstant& constant : constants) {
        TextOrNull(body, constant.name);
        TextOrNull(body, constant.value);
    }
}

// Turns an empty text into no value, so that TextOrNull writes a null rather than a reference to
// an empty string.
std::optional<std::string> KeptText(const OptionsRecord& options)
{
    if (options.keptText.empty())
        return std::nullopt;
    return options.keptText;
}

void WriteNewLayout(ChunkBody& body, const OptionsRecord& options)
{
    body.I32(options.marker);
    body.I32(options.layoutVersion);
    body.U32(options.flags);
    body.U32(0);
    body.I32(options.scale);
    body.I32(options.windowColour);
    body.I32(options.colourDepth);
    body.I32(options.resolution);
    body.I32(options.frequency);
    body.I32(options.kept36);
    body.I32(options.kept40);
    body.U64(0);
    TextOrNull(body, KeptText(options));
    body.I32(options.kept56);
    Constants(body, options.constants);
}

void WriteOldLayout(ChunkBody& body, const OptionsRecord& options)
{
    // Tests one flag and writes a whole word: with flags 0x00CC7A36, mask 0x2 gives 1 and mask 0x8
    // gives 0.
    auto bit = [&](uint32_t mask) { body.U32((options.flags & mask) != 0 ? 1 : 0); };
    bit(0x1); // FullScreen
    bit(0x2);
    bit(0x4); // NewAudio
    bit(0x8);
    bit(0x10); // ShowCursor
    body.I32(options.scale);
    bit(0x20);
    bit(0x40);
    body.I32(options.windowColour);
    bit(0x80); // ChangeDisplayMode
    body.I32(options.colourDepth);
    body.I32(options.resolution);
    body.I32(options.frequency);
    bit(0x100);
    body.I32(options.kept36);
    bit(0x200); // AltEnterFullScreen
    bit(0x400);
    bit(0x800);
    bit(0x1000);
    bit(0x2000);
    bit(0x4000);
    body.I32(options.kept40);
    bit(0x8000); // FreezeWhenInactive
    bit(0x10000);
    body.U32(0);
    body.U32(0);
    TextOrNull(body, KeptText(options));
    bit(0x20000);
    body.I32(options.kept56);
    bit(0x40000);
    // Stands between the words for masks 0x40000 and 0x100000 and is 0 whatever the flags hold.
    body.U32(0);
    bit(0x100000);
    bit(0x200000); // AllErrorsFatal
    bit(0x400000); // UnsetVariablesAreErrors
    bit(0x800000); // offset 136
    Constants(body, options.constants);
}

} // namespace

void WriteOptions(Container& container, const OptionsRecord& options)
{
    ChunkBody& body = container.Chunk("OPTN");
    if (options.oldLayout)
        WriteOldLayout(body, options);
    else
        WriteNewLayout(body, options);
}

} // namespace writer
