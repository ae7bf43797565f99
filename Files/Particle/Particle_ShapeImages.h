// The pictures of the particle shapes, drawn by code: white pixels whose
// alpha is the shape, so that a particle's colour tints them. Used by the
// build-time tool that writes the built-in image table.
#pragma once

#include <cstdint>
#include <vector>

/// Side of every shape picture.
constexpr int32_t SHAPE_IMAGE_SIZE = 64;

/// 64 x 64 pixels as bytes red, green, blue, alpha, rows top down: shapes
/// 0..13 (pixel, disk, square, line, star, circle, ring, sphere, flare,
/// spark, explosion, cloud, smoke, snow); any other number gives an opaque
/// white square.
std::vector<uint8_t> ShapeImage_Draw(int32_t shape);
