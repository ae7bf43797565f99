// The records of extension packages: a package holds files, a file holds
// functions and constants. Built by the EXTN chunk reader and kept for the
// whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Kinds of extension file.
enum : int32_t
{
    EXTENSION_FILE_DLL = 1,
    EXTENSION_FILE_SCRIPT = 2,
    EXTENSION_FILE_NATIVE = 4, // a platform-native library: no code on this platform
};

/// Argument and return types of extension functions.
enum : int32_t
{
    EXTENSION_TYPE_STRING = 1,
    EXTENSION_TYPE_REAL = 2,
};

/// Argument types kept per function (the rest read as real).
constexpr int32_t EXTENSION_MAX_ARGUMENTS = 16;

class CExtensionFunction
{
public:
    /// The type of argument `index`: real for an index outside 0..15.
    int32_t GetArgumentType(int32_t index) const;
    /// Sets the type of argument `index`; an index outside 0..15 does nothing.
    void SetArgumentType(int32_t index, int32_t type);

    std::string name;           // the name scripts call it by
    std::string externalName;   // the name a DLL exports it under
    int32_t callingKind = 0;    // as stored; plays no part in calls
    int32_t id = 0;             // extension id
    int32_t argumentCount = -1; // as stored, even above 16
    int32_t returnType = EXTENSION_TYPE_REAL;
    std::string codeText; // script code (none in this version of the data)

private:
    int32_t m_argumentTypes[EXTENSION_MAX_ARGUMENTS] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

class CExtensionConstant
{
public:
    std::string name;
    std::string value; // value text
};

class CExtensionFile
{
public:
    /// Makes new default functions up to `count`, destroys those beyond it.
    void SetFunctionCount(int32_t count);
    void SetConstantCount(int32_t count);
    int32_t FunctionCount() const { return static_cast<int32_t>(m_functions.size()); }
    int32_t ConstantCount() const { return static_cast<int32_t>(m_constants.size()); }
    /// Null outside 0..count-1.
    CExtensionFunction* GetFunction(int32_t index) const;
    CExtensionConstant* GetConstant(int32_t index) const;
    /// The first function of exactly this name, or null.
    CExtensionFunction* FindFunction(const char* functionName) const;

    std::string name;
    int32_t kind = 0;
    std::string initialiser; // initialisation function name
    std::string finaliser;   // finalisation function name

private:
    std::vector<std::unique_ptr<CExtensionFunction>> m_functions;
    std::vector<std::unique_ptr<CExtensionConstant>> m_constants;
};

class CExtensionPackage
{
public:
    /// A package without files; its folder is "temp" and a number below 999
    /// drawn from the engine's random generator.
    CExtensionPackage();

    void SetFileCount(int32_t count);
    int32_t FileCount() const { return static_cast<int32_t>(m_files.size()); }
    /// Null outside 0..count-1.
    CExtensionFile* GetFile(int32_t index) const;
    /// The first function of exactly this name over the files in order.
    CExtensionFunction* FindFunction(const char* functionName) const;
    /// The first function with this extension id over the files in order.
    CExtensionFunction* FindFunctionById(int32_t id) const;

    std::string name;
    std::string folder;
    std::string className;

private:
    std::vector<std::unique_ptr<CExtensionFile>> m_files;
};
