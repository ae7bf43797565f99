// Build-time tool: writes the built-in image table. Its first 15 entries are
// a white square and the 14 particle shapes, each encoded as a 64 x 64 PNG;
// the files named after the two output paths follow as they are. BOXES
// receives, for each shape, the box of its texels whose alpha is above 0
// ({left, top, right, bottom}, right and bottom past the last), a list of
// initialisers for the drawing to include.
//
//   builtin_image_table OUTPUT BOXES [IMAGE...]
#include "Files/Particle/Particle_ShapeImages.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

bool EncodePng(const std::vector<uint8_t>& rgba, int32_t size, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = 0; row < size; ++row)
        png_write_row(png, rgba.data() + static_cast<size_t>(row) * size * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The box of the texels with alpha above 0; {0, 0, 0, 0} when there are none.
std::string CoveredBox(const std::vector<uint8_t>& rgba, int32_t size)
{
    int32_t left = size, top = size, right = 0, bottom = 0;
    for (int32_t row = 0; row < size; ++row) {
        for (int32_t column = 0; column < size; ++column) {
            if (rgba[(static_cast<size_t>(row) * size + column) * 4 + 3] == 0)
                continue;
            left = std::min(left, column);
            top = std::min(top, row);
            right = std::max(right, column + 1);
            bottom = std::max(bottom, row + 1);
        }
    }
    if (right == 0)
        left = top = 0;
    char line[64];
    std::snprintf(line, sizeof line, "{%d, %d, %d, %d},\n", left, top, right, bottom);
    return line;
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: builtin_image_table OUTPUT BOXES [IMAGE...]\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> images;
    std::string boxes = "// Made by builtin_image_table: each particle shape's box of texels with alpha above 0.\n";
    // Entry 0: a white square; entries 1..14: the shapes.
    for (int32_t entry = 0; entry < 15; ++entry) {
        std::vector<uint8_t> png;
        const std::vector<uint8_t> pixels = ShapeImage_Draw(entry == 0 ? -1 : entry - 1);
        if (entry > 0)
            boxes += CoveredBox(pixels, SHAPE_IMAGE_SIZE);
        if (!EncodePng(pixels, SHAPE_IMAGE_SIZE, &png)) {
            std::fprintf(stderr, "builtin_image_table: cannot encode image %d\n", entry);
            return 1;
        }
        images.push_back(std::move(png));
    }
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "builtin_image_table: cannot read %s\n", argv[i]);
            return 1;
        }
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t header = 4 + 8 * images.size();
    std::vector<uint8_t> table(header);
    PutU32(table, 0, static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        PutU32(table, 4 + 8 * i, static_cast<uint32_t>(images[i].size()));
        PutU32(table, 8 + 8 * i, static_cast<uint32_t>(table.size()));
        table.insert(table.end(), images[i].begin(), images[i].end());
    }
    const std::string path = argv[1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    if (!out) {
        std::fprintf(stderr, "builtin_image_table: cannot write %s\n", path.c_str());
        return 1;
    }
    std::ofstream boxFile(argv[2], std::ios::trunc);
    boxFile << boxes;
    if (!boxFile) {
        std::fprintf(stderr, "builtin_image_table: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
