/*
 * Keeps pairs of name and text in one vector that is searched from the front. Read, Contains and
 * Write all look a name up through Find, and Write appends only when Find misses, which is what
 * keeps names unique.
 */
#include "Files/IO/IO_RegistryStore.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct RegistryEntry
{
    std::string name;
    // Empty means the name was written without a value: Contains then answers true while Read
    // gives null.
    std::optional<std::string> value;
};

// In the order the names were first written.
std::vector<RegistryEntry> g_entries;

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring the case of ASCII letters, whatever the locale.
bool SameName(const std::string& name, const char* other)
{
    size_t i = 0;
    for (; i < name.size() && other[i] != '\0'; i++)
        if (Lower(name[i]) != Lower(other[i]))
            return false;
    // Both texts must end together, so "ab" does not match "abc".
    return i == name.size() && other[i] == '\0';
}

RegistryEntry* Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (RegistryEntry& entry : g_entries)
        if (SameName(entry.name, name))
            return &entry;
    return nullptr;
}

} // namespace

const char* RegistryStore_Read(const char* name)
{
    const RegistryEntry* entry = Find(name);
    // The pointer leads into the stored string, so it holds only until the store is next written
    // or cleared.
    return entry != nullptr && entry->value ? entry->value->c_str() : nullptr;
}

bool RegistryStore_Contains(const char* name)
{
    return Find(name) != nullptr;
}

void RegistryStore_Write(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    RegistryEntry* entry = Find(name);
    if (entry == nullptr) {
        g_entries.push_back(RegistryEntry{name, std::nullopt});
        // Taken after the append, because growing the vector can move its entries.
        entry = &g_entries.back();
    }
    if (value != nullptr)
        entry->value = value;
    else
        entry->value.reset();
}

void RegistryStore_Clear()
{
    g_entries.clear();
}
