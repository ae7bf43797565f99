/*
 * Lays out the byte code of the entries and threads the uses of each name through it. WriteCode
 * first works out where every entry will start, Chains groups the references by name using those
 * starts, and LinkChains stores the distances in a copy of the words. Only then are the bytes
 * written, with a label bound at the first use of each chain for the VARI and FUNC records to
 * point at. The starts worked out beforehand must match the layout written afterwards, or the
 * distances would miss their targets.
 */
#include "Files/Runner/Writer/Writer_Code.h"

#include <map>

namespace writer {

namespace {

constexpr uint32_t VARIABLE_KIND_BITS = 0xE0000000;
constexpr uint32_t VARIABLE_DISTANCE_BITS = 0x1FFFFFFF;

// One use of a name: where its instruction lies in the CODE body.
struct Use
{
    size_t entry;
    size_t word;
    size_t position; // of the instruction word in the CODE body
};

// The chain of one name, in order of first appearance of the names.
struct Chain
{
    std::string name;
    std::vector<Use> uses;
    Label first;
};

// byName maps a name to its chain's index. Uses follow the order of the entries and, within one,
// of its reference list; nothing is sorted here.
std::vector<Chain> Chains(const std::vector<CodeEntryRecord>& entries, const std::vector<size_t>& starts,
                          bool variables)
{
    std::vector<Chain> chains;
    std::map<std::string, size_t> byName;
    for (size_t e = 0; e < entries.size(); e++) {
        const auto& references = variables ? entries[e].variables : entries[e].functions;
        for (const CodeReference& reference : references) {
            auto found = byName.find(reference.name);
            if (found == byName.end()) {
                found = byName.emplace(reference.name, chains.size()).first;
                chains.push_back({reference.name, {}, {}});
            }
            // The 8 skips the entry's name offset and code length: in an entry starting at 8, word
            // 2 lies at 8 + 8 + 4 * 2 = 24.
            chains[found->second].uses.push_back({e, reference.word, starts[e] + 8 + 4 * reference.word});
        }
    }
    return chains;
}

// Writes each chain's distances into the operands of a copy of the words.
void LinkChains(std::vector<std::vector<uint32_t>>& words, const std::vector<Chain>& chains, bool variables)
{
    for (const Chain& chain : chains) {
        for (size_t i = 0; i < chain.uses.size(); i++) {
            const Use& use = chain.uses[i];
            // Distances run from instruction word to instruction word, not between operands, and
            // the last use stores 0: uses at 16 and 24 store 8 and 0.
            int64_t distance = i + 1 < chain.uses.size() ? static_cast<int64_t>(chain.uses[i + 1].position) -
                                                               static_cast<int64_t>(use.position)
                                                         : 0;
            // at() throws when the reference names the entry's last word or one past it, since no
            // operand follows.
            uint32_t& operand = words[use.entry].at(use.word + 1);
            auto bits = static_cast<uint32_t>(distance);
            // With distance 8, a variable operand 0xA0000005 becomes 0xA0000008, while a function
            // operand is replaced whole.
            operand = variables ? (operand & VARIABLE_KIND_BITS) | (bits & VARIABLE_DISTANCE_BITS) : bits;
        }
    }
}

void WriteChainEntries(ChunkBody& body, const std::vector<Chain>& chains)
{
    for (const Chain& chain : chains) {
        body.String(chain.name);
        body.U32(static_cast<uint32_t>(chain.uses.size()));
        body.Ref(chain.first);
    }
}

} // namespace

uint32_t Instruction(uint8_t opcode, uint8_t firstType, uint8_t secondType, uint16_t immediate)
{
    // The second type takes the higher four bits: opcode 0xC0, types 5 and 2 and immediate 7 give
    // 0xC0250007.
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(secondType & 0xF) << 20 |
           static_cast<uint32_t>(firstType & 0xF) << 16 | immediate;
}

void WriteCode(Container& container, const std::vector<CodeEntryRecord>& entries)
{
    ChunkBody& code = container.Chunk("CODE");
    ChunkBody& vari = container.Chunk("VARI");
    ChunkBody& func = container.Chunk("FUNC");
    // The chunks were created above, so all three reach the file even without a body.
    if (entries.empty())
        return;

    // Where each entry will start in the CODE body: after the count and
    // the offset table, entries follow one another.
    std::vector<size_t> starts;
    size_t position = 4 + 4 * entries.size();
    for (const CodeEntryRecord& entry : entries) {
        starts.push_back(position);
        position += 8 + 4 * entry.words.size();
    }
    std::vector<Chain> variables = Chains(entries, starts, true);
    std::vector<Chain> functions = Chains(entries, starts, false);
    std::vector<std::vector<uint32_t>> words;
    for (const CodeEntryRecord& entry : entries)
        words.push_back(entry.words);
    LinkChains(words, variables, true);
    LinkChains(words, functions, false);

    // The label of each chain's first reference, bound as its word is written.
    std::map<std::pair<size_t, size_t>, Label> firstLabels;
    for (auto* chains : {&variables, &functions})
        for (Chain& chain : *chains) {
            // A word can start both a variable and a function chain. They share one label, because
            // firstLabels holds a single label per word and a second would stay unbound.
            auto key = std::make_pair(chain.uses.front().entry, chain.uses.front().word);
            auto found = firstLabels.find(key);
            chain.first = found != firstLabels.end() ? found->second : container.NewLabel();
            firstLabels[key] = chain.first;
        }

    std::vector<Label> entryLabels;
    for (size_t e = 0; e < entries.size(); e++)
        entryLabels.push_back(container.NewLabel());
    code.RefList(entryLabels);
    for (size_t e = 0; e < entries.size(); e++) {
        code.Bind(entryLabels[e]);
        code.String(entries[e].name);
        code.U32(static_cast<uint32_t>(4 * words[e].size()));
        for (size_t w = 0; w < words[e].size(); w++) {
            auto label = firstLabels.find({e, w});
            if (label != firstLabels.end())
                code.Bind(label->second);
            code.U32(words[e][w]);
        }
    }
    WriteChainEntries(vari, variables);
    WriteChainEntries(func, functions);
}

} // namespace writer
