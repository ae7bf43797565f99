// The engine's table of built-in images, carried in the program: a u32
// count, then per image its byte size and its offset from the table's
// start (u32 each), then the images. Entries 1 to 14 are the particle
// shapes pt_shape_pixel .. pt_shape_snow and entry 0 a white square, each
// a 64 x 64 PNG drawn at build time.
#pragma once

#include <cstdint>

/// Number of images the shape drawing makes (entries 0 to 14).
constexpr uint32_t BUILTIN_SHAPE_IMAGES = 15;
/// Width and height of each shape image.
constexpr int32_t BUILTIN_SHAPE_SIZE = 64;

/// The table's bytes (they live as long as the program) and their number.
const uint8_t* BuiltinImageTable_Data();
uint32_t BuiltinImageTable_Size();
