// A small byte-code game for the machine's tests, fuzz target and
// benchmarks: code entries assembled from text and scripts that run them,
// written with the game-data writer and loaded as the loader loads them
// (the code table and the script table; scripts bind their byte code).
#pragma once

#include "Files/Runner/Writer/Writer_Extension.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// fib(argument0), recursive, as the code of a script that is script 0
/// (function id 100000), written as the engine's compiler writes code.
extern const char* const VM_FIB_SCRIPT;

class VmTestGame
{
public:
    VmTestGame() = default;
    /// Forgets the scripts and the code table.
    ~VmTestGame();
    VmTestGame(const VmTestGame&) = delete;
    VmTestGame& operator=(const VmTestGame&) = delete;

    /// Adds a code entry assembled from `source` (test::Assemble); answers
    /// its index, or -1 with `error` set.
    int32_t AddCode(const std::string& name, const std::string& source, std::string* error = nullptr);
    /// Adds a code entry of raw words; answers its index.
    int32_t AddCodeWords(const std::string& name, const std::vector<uint32_t>& words);
    /// Gives code entry `code` a source text and a debug map ({code offset,
    /// source position} pairs), as a game-data file with debug information
    /// does.
    void SetDebug(int32_t code, const std::string& source, const std::vector<std::pair<int32_t, int32_t>>& map);
    /// Adds script `name` running code entry `code`; answers its function
    /// id (100,000 plus its index).
    int32_t AddScript(const std::string& name, int32_t code);
    /// Adds script `name` with source text, compiled when the game loads (a
    /// game with text scripts has no code table: use these alone).
    int32_t AddTextScript(const std::string& name, const std::string& source);

    /// Writes and loads the game. False (with `error` set) when it fails.
    bool Load(std::string* error = nullptr);

    /// Extension packages, loaded and prepared with the game when given.
    std::vector<std::optional<writer::ExtensionPackageRecord>> extensions;

private:
    struct Entry
    {
        std::string name;
        std::vector<uint32_t> words;
        std::string source;
        std::vector<int32_t> debugMap; // code offset, source position, ...
    };
    std::vector<Entry> m_code;
    struct Script
    {
        std::string name;
        int32_t code = 0;
        std::optional<std::string> source;
    };
    std::vector<Script> m_scripts;
    std::vector<uint8_t> m_file;
    bool m_loaded = false;
};

} // namespace test
