// Writes the seed files of the byte-code fuzz target into the folder named
// by its argument: assembled programs that reach every instruction, with
// the scripts they call after block separators.
#include "fuzz_vm_common.h"

#include "VmAssembler.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each seed: the main code, then the code of scripts 0, 1, ...
const std::vector<std::vector<std::string>> SEEDS = {
    {"push.e 1\nconv.i.v\npush.e 2\nconv.i.v\ncall fuzz_value, 2\npop.v.v self.a\npush.v self.a\n"},
    {"push.d 2.5\npush.e -1\npop.v.d stack.b\npush.e -1\npush.e 3\npush.v stack.b[]\nconv.v.s\n"},
    {"push.s \"abc\"\ndup.s 1\npopz.s\nconv.s.v\npop.v.v global.c\npush.v global.c\nconv.v.b\n"},
    {"push.e 3\nconv.i.v\npush.e 2\nconv.i.v\ncall 100000, 2\nret.v\n", "push.v local.a\npop.v.v local.b\nexit\n"},
    {"push.e 0\nconv.i.v\ncall 100001, 1\n", "push.e 1\nconv.i.v\ncall 100000, 1\nret.v\n"},
    {"push.e 7\npush.e -3\npushenv next\nstart:\npush.v self.a\npopz.v\nb end\nnext:\npopenv start\nb after\n"
     "end:\npopenv break\nafter:\n"},
    {"push.e 4\ntop:\ndup.i 0\nconv.i.b\nbf done\npush.e 1\nconv.i.b\nbt top\ndone:\npopz.i\nbreak 0xFFFF\n"},
    {"push.i 100000\npush.e 1\nconv.i.v\npush.s \"x\"\nconv.s.v\ncall 499999, 2\ncall fuzz_array, 0\ndup.v 1\n"
     "popz.v\npush.e 2\npush.e 1\npop.e.i 1\n"},
    {"push.l 5000000000\nconv.l.d\npush.f 1.5\nconv.f.i\nconv.i.l\npush.b true\nconv.b.s\nconv.s.d\n"},
    {"push.e 2\npush.e 3\nadd.i.i\npush.d 1.5\nmul.d.i\npush.e 4\nconv.i.v\nsub.v.d\npush.s \"a\"\npush.e 3\n"
     "mul.s.i\npush.s \"b\"\nadd.s.s\nconv.s.v\nseq.v.v\nnot.b\n"},
    {"push.e 7\npush.e 2\nmod.i.i\npush.e 3\nshl.i.i\npush.e 1\nneg.i\nxor.i.i\npush.d 3\npush.d 2\ndiv.d.d\n"
     "rem.d.d\nconv.d.i\nsgt.i.i\npush.b false\nor.b.b\npopz.b\n"},
    // The forms the dispatch loop does in place: locals, elements of local
    // arrays, a script's argument against an integer, recursion.
    {"push.e 0\npop.v.i local.i\nfill:\npush.v local.i\npush.e 5\nslt.i.v\nbf sum\npush.v local.i\npush.v local.i\n"
     "conv.v.i\npop.v.v local.a[]\npush.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\nb fill\nsum:\npush.e 2\n"
     "push.v local.a[]\npush.e 6\nconv.i.v\ncall 100000, 1\nadd.v.v\n",
     "push.v self.argument0\npush.e 2\nslt.i.v\nbf more\npush.v self.argument0\nret.v\nmore:\npush.v self.argument0\n"
     "push.e 1\nsub.i.v\ncall 100000, 1\npush.v self.argument0\npush.e 2\nsub.i.v\ncall 100000, 1\nadd.v.v\nret.v\n"},
};

// Assembles the blocks of one seed into a single run of words, the main code first, and writes it
// as vm_seed_ and the index. A block that does not assemble ends the seed before its file is
// opened, so no partial file is left.
bool Save(const std::string& folder, size_t index, const std::vector<std::string>& blocks)
{
    std::vector<uint32_t> words;
    for (size_t i = 0; i < blocks.size(); i++) {
        std::string error;
        std::vector<uint32_t> block = test::AssembleWords(blocks[i], &error);
        if (!error.empty()) {
            std::fprintf(stderr, "seed %zu block %zu: %s\n", index, i, error.c_str());
            return false;
        }
        // Separators go between blocks only: a main code with one script gives main, separator,
        // script. Split starts a new block at each one and stops at the fourth, so a seed can hold
        // three scripts at most. A code word equal to the separator would cut its block in two.
        if (i > 0)
            words.push_back(fuzzvm::BLOCK_SEPARATOR);
        words.insert(words.end(), block.begin(), block.end());
    }
    std::ofstream file(folder + "/vm_seed_" + std::to_string(index), std::ios::binary);
    // The words go out in the machine's own byte order, which is how Split copies them back in.
    file.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    // The stream does not create folders, so a missing one makes the open fail and is reported
    // here too.
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Must come before the first Save: SEEDS is only text until then, and its built-in and
    // variable names need the ids the fuzz target gives them by the same call.
    fuzzvm::Register();
    bool ok = true;
    // Save stands on the left of the && so that it runs even after an earlier seed has failed;
    // every bad seed is then reported in one run, and one failure is enough for exit code 1.
    for (size_t i = 0; i < SEEDS.size(); i++)
        ok = Save(argv[1], i, SEEDS[i]) && ok;
    return ok ? 0 : 1;
}
