/*
 * Stores the tree of packages, files, functions and constants and answers look-ups in it. A caller
 * sets a count, which creates default records, then fills each record through the pointer it gets
 * by index. Name and id searches walk the files in order and answer the first match, or null. The
 * tree owns the records, so the pointers handed out must not be deleted.
 */
#include "Files/Extension/Extension_Package.h"

#include "Files/Code/Code_Random.h"

#include <cstring>

namespace {

// A negative count is taken as 0. Records below the new count stay at their address, since the
// vector moves only the owning pointers: going from 2 to 5 keeps both and appends three, going
// from 5 to 2 destroys the last three.
template <typename T> void Resize(std::vector<std::unique_ptr<T>>& items, int32_t count)
{
    size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    if (items.size() > size)
        items.resize(size);
    while (items.size() < size)
        items.push_back(std::make_unique<T>());
}

template <typename T> T* At(const std::vector<std::unique_ptr<T>>& items, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return nullptr;
    return items[static_cast<size_t>(index)].get();
}

} // namespace

int32_t CExtensionFunction::GetArgumentType(int32_t index) const
{
    if (index < 0 || index >= EXTENSION_MAX_ARGUMENTS)
        return EXTENSION_TYPE_REAL;
    return m_argumentTypes[index];
}

void CExtensionFunction::SetArgumentType(int32_t index, int32_t type)
{
    if (index >= 0 && index < EXTENSION_MAX_ARGUMENTS)
        m_argumentTypes[index] = type;
}

void CExtensionFile::SetFunctionCount(int32_t count)
{
    Resize(m_functions, count);
}

void CExtensionFile::SetConstantCount(int32_t count)
{
    Resize(m_constants, count);
}

CExtensionFunction* CExtensionFile::GetFunction(int32_t index) const
{
    return At(m_functions, index);
}

CExtensionConstant* CExtensionFile::GetConstant(int32_t index) const
{
    return At(m_constants, index);
}

CExtensionFunction* CExtensionFile::FindFunction(const char* functionName) const
{
    if (functionName == nullptr)
        return nullptr;
    for (const auto& function : m_functions)
        if (function->name == functionName)
            return function.get();
    return nullptr;
}

CExtensionPackage::CExtensionPackage() : folder("temp" + std::to_string(Random_IntMod(999))) {}

void CExtensionPackage::SetFileCount(int32_t count)
{
    Resize(m_files, count);
}

CExtensionFile* CExtensionPackage::GetFile(int32_t index) const
{
    return At(m_files, index);
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* functionName) const
{
    for (const auto& file : m_files)
        if (CExtensionFunction* function = file->FindFunction(functionName))
            return function;
    return nullptr;
}

CExtensionFunction* CExtensionPackage::FindFunctionById(int32_t id) const
{
    // A record not filled in yet has id 0, so a search for 0 can answer it.
    for (const auto& file : m_files)
        for (int32_t i = 0; i < file->FunctionCount(); i++)
            if (file->GetFunction(i)->id == id)
                return file->GetFunction(i);
    return nullptr;
}
