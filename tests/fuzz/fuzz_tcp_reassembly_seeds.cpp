// Writes the seed files of the TCP reassembly fuzz target into the folder
// named by its argument: framed packets whole, cut inside their header and
// joined, a debugger header, raw bytes, an oversized length, and handshake
// messages.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes* out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(word >> shift));
}

Bytes Packet(uint32_t magic, uint32_t second, uint32_t length, const std::string& payload)
{
    Bytes out;
    PutWord(&out, magic);
    PutWord(&out, second);
    PutWord(&out, length);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The input form: chunks of (length byte, bytes), cut at `cuts`.
Bytes Chunked(const Bytes& stream, const std::vector<size_t>& cuts)
{
    Bytes out;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        if (end <= from)
            continue;
        out.push_back(static_cast<uint8_t>(end - from - 1));
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(from),
                   stream.begin() + static_cast<std::ptrdiff_t>(end));
        from = end;
    }
    return out;
}

// A handshake input: the mark, the state byte, then the bytes.
Bytes Handshake(uint8_t state, const Bytes& bytes)
{
    Bytes out = {0xFF, state};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

Bytes Greeting()
{
    const std::string text = "KV:Torvik-Connect";
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Bytes framed = Packet(0xDEADC0DE, 12, 5, "hello");
    Bytes two = framed;
    const Bytes second = Packet(0xDEADC0DE, 12, 3, "abc");
    two.insert(two.end(), second.begin(), second.end());
    const std::vector<Bytes> seeds = {
        Chunked(framed, {}),
        Chunked(framed, {5}),
        Chunked(framed, {3, 14}),
        Chunked(two, {20}),
        Chunked(Packet(0xBE11C0DE, 44, 20, "12345678"), {}),
        Chunked(Packet(0xDEADC0DE, 12, 0xFFFFFFF0u, "xy"), {}),
        Chunked(Bytes{'r', 'a', 'w', ' ', 'b', 'y', 't', 'e', 's'}, {}),
        // The handshake: a greeting to a client waiting for it, and a
        // reply (three words) to one waiting for that.
        Handshake(1, Greeting()),
        Handshake(0, Packet(0x11223344, 0x55667788, 12, "")),
        Handshake(1, Bytes{'K', 'V', ':', 'B', 'Y', 'E'}),
    };
    for (size_t i = 0; i < seeds.size(); i++) {
        std::ofstream file(std::string(argv[1]) + "/seed_" + std::to_string(i), std::ios::binary);
        file.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        if (!file)
            return 1;
    }
    return 0;
}
