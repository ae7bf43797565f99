// Writes the seed files of fuzz_mp3 into the folder named by its argument:
// the MP3 fixture of the sound tests.
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOUND_FIXTURES)) {
        if (entry.path().extension() == ".mp3")
            fs::copy_file(entry.path(), fs::path(argv[1]) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    return 0;
}
