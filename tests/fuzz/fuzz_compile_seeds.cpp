// Writes the seed files of the compiler fuzz target into the folder named
// by its argument: snippets of statement code and of expressions that
// reach every token, statement form, error and folding rule.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// One seed, written as a mode byte followed by the text, the layout the compiler fuzz target reads
// back.
struct Seed
{
    // Becomes the first byte, 1 or 0; the target tests its low bit to choose between an expression
    // and statement code.
    bool expression;
    const char* text;
};

// A seed's place in this table is its file number, so an entry put in the middle renumbers those
// after it. The empty text at the end gives a one-byte file, which still gets past the target's
// test for empty input.
const Seed SEEDS[] = {
    {false, "a=1//c"},
    {false, "/*/ a = 1 /* never"},
    {false, "s = \"it's\" + 'say \"hi\"' + \"a\\b\"; t = \"abc"},
    {false, "n = $FF + $ + .5 + 1. + 1.2.3 + 2e5"},
    {false, "If = 1; BEGIN = 2; begin a = 1 end"},
    {false, "a = 1 # 2"},
    {false, "var a b, c; globalvar g; a = b and c or not g xor a"},
    {false, "if x a = 1 else b = 2; while (x) do y = 1; with (obj_wall) do z = 0"},
    {false, "do { a += 1 } until a > 3; repeat 3 show_message('x'); for (i = 0; i < 3; i += 1) {}"},
    {false, "switch (k) { case 1 + 1: break; case 'a': continue; default: exit }"},
    {false, "other.x = 1; global.score -= 2; obj_player.x *= 3; (1 + 1).x /= 4; a.b.c |= 5; d[1, 2] &= 6; e[] ^= 7"},
    {false, "{ a = 1 } b = 2"},
    {false, "var x = 5; for (;;) a[1,2,3] = 0; 5 = 1; f() = 1; a.f()"},
    {false, "x = 1 / 0; y = 'a' + 1; z = 1 div 0.5; w = 5 mod 0"},
    {false, "a = 1; var a; a = 2; if (c) { var t; } t = 1;"},
    {false, "'s'.x = 1; var hspeed; return;"},
    {false, "a = ((((((((((1))))))))))"},
    {true, "2 + 3"},
    {true, "1 + 2 * 3 << 1 >> 2 | 4 & 5 ^ 6"},
    {true, "-a.b == !c <> ~d != +e <= f >= g < h > i = j := k"},
    {true, "3 * 'ab' + 2.5 * \"cd\""},
    {true, "0.1 + 0.2 == 0.3 && 5 | 2.5 && 1 << 33 && !0.4 && -7 div 2 && -7 mod 3"},
    {true, "1 ^^ 'a'"},
    {true, ""},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    int index = 0;
    for (const Seed& seed : SEEDS) {
        std::ofstream file(std::string(argv[1]) + "/seed_" + std::to_string(index++), std::ios::binary);
        file.put(seed.expression ? 1 : 0);
        file << seed.text;
        // A failed open, put or insertion leaves the stream in a failed state, so one test covers
        // all three. A missing folder ends up here too, as ofstream creates none.
        if (!file) {
            std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
