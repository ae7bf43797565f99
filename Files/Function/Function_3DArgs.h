// Argument readers of the "3D.." group's thin adapters: numbers as they
// come (a missing argument or one that is not a number reads as 0),
// colours rounded, textures as texture handles.
#pragma once

#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_LooseArgs.h"

#include <cstdint>

/// A colour argument, rounded (halves to even).
inline uint32_t Arg3DColour(int argc, const ScriptValue* args, int index)
{
    return static_cast<uint32_t>(LooseInt(argc, args, index));
}

/// A texture argument as a texture handle (a missing one names none).
inline int64_t Arg3DTexture(int argc, const ScriptValue* args, int index)
{
    return index < argc ? ArgAsPointer(args, index) : -1;
}

/// The box of a shape: two corners from argument `first` on.
struct Shape3DBox
{
    float x1, y1, z1, x2, y2, z2;
};

inline Shape3DBox Arg3DBox(int argc, const ScriptValue* args, int first)
{
    return {LooseFloat(argc, args, first),     LooseFloat(argc, args, first + 1), LooseFloat(argc, args, first + 2),
            LooseFloat(argc, args, first + 3), LooseFloat(argc, args, first + 4), LooseFloat(argc, args, first + 5)};
}
