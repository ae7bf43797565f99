#include "Files/Runner/Writer/Writer_Script.h"

namespace writer {

void WriteScripts(Container& container, const std::vector<std::optional<ScriptRecord>>& scripts)
{
    ChunkBody& body = container.Chunk("SCPT");
    std::vector<Label> labels = SlotLabels(container, scripts);
    body.RefList(labels);
    for (size_t i = 0; i < scripts.size(); i++) {
        if (!scripts[i].has_value())
            continue;
        body.Bind(labels[i]);
        body.String(scripts[i]->name);
        if (scripts[i]->source.has_value())
            body.String(*scripts[i]->source);
        else
            body.I32(scripts[i]->codeIndex);
    }
}

} // namespace writer
