// PNG files of the builder's images: texture pages and the contact sheet.
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include <string>
#include <utility>
#include <vector>

namespace datagen {

/// The image as a PNG file's bytes (8-bit RGBA); empty when libpng fails.
std::vector<uint8_t> EncodePng(const Image& image);

/// Writes `bytes` to `path`; false (with a message on standard error) when
/// the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

/// One row per sprite, its frames side by side on a checkerboard, each
/// frame's origin marked; written as a PNG at `path`.
bool WriteContactSheet(const std::string& path, const std::vector<std::pair<std::string, std::vector<Image>>>& sprites);

} // namespace datagen
