/*
 * Writes the script table: each present slot holds the name, then the source text if it is set,
 * else the code index in its place.
 */
#include "Files/Runner/Writer/Writer_Script.h"

namespace writer {

void WriteScripts(Container& container, const std::vector<std::optional<ScriptRecord>>& scripts)
{
    ChunkBody& body = container.Chunk("SCPT");
    WriteTable(container, body, scripts, [&](const ScriptRecord& script) {
        body.String(script.name);
        if (script.source.has_value())
            body.String(*script.source);
        else
            body.I32(script.codeIndex);
    });
}

} // namespace writer
