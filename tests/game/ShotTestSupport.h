// Frames of a game run saved as PNG files: screen_save at the end of the
// frame (the finished picture, before it is shown), and the file found
// again wherever the save folder is.
#pragma once

#include "Files/Function/Function_GraphicsDisplay.h"
#include "Files/Run/Run_Frame.h"

#include <filesystem>
#include <string>

namespace test {

/// Saves the next finished frame as `name` in the save folder once
/// Request(name) was called; installed over the frame's end until Remove.
class FrameShot
{
public:
    static void Install()
    {
        if (FrameServices.endFrame != EndFrame) {
            s_endFrame = FrameServices.endFrame;
            FrameServices.endFrame = EndFrame;
        }
    }
    static void Remove()
    {
        s_name.clear();
        if (FrameServices.endFrame == EndFrame)
            FrameServices.endFrame = s_endFrame;
    }
    static void Request(const std::string& name) { s_name = name; }

private:
    static bool EndFrame(bool present)
    {
        if (!s_name.empty()) {
            ScriptValue name = MakeString(s_name.c_str());
            ScriptValue result{};
            F_ScreenSave(&result, nullptr, nullptr, 1, &name);
            ReleaseValue(&name);
            ReleaseValue(&result);
            s_name.clear();
        }
        return s_endFrame != nullptr ? s_endFrame(present) : true;
    }

    static inline std::string s_name;
    static inline bool (*s_endFrame)(bool) = nullptr;
};

/// The file named `name` anywhere below `folder`; empty when there is none.
inline std::string FindFile(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path().string();
    return "";
}

} // namespace test
