// The built-in image table, made at build time and included whole by the
// assembler.
#include "Files/Particle/Particle_ImageTable.h"

#ifndef BUILTIN_IMAGE_TABLE_FILE
#error "BUILTIN_IMAGE_TABLE_FILE names the built-in image table to embed"
#endif

// Embeds the image table file in the program's read-only data between two labels and hands out its
// start and its size, the distance between those labels.
extern "C" const uint8_t brimbolt_builtin_images[];
extern "C" const uint8_t brimbolt_builtin_images_end[];

// The pushsection and popsection pair returns the assembler to its previous section, so the code
// that follows is not placed among the data.
__asm__(".pushsection .rodata.brimbolt_builtin_images, \"a\"\n"
        ".balign 16\n"
        ".global brimbolt_builtin_images\n"
        "brimbolt_builtin_images:\n"
        ".incbin \"" BUILTIN_IMAGE_TABLE_FILE "\"\n"
        ".global brimbolt_builtin_images_end\n"
        "brimbolt_builtin_images_end:\n"
        ".popsection\n");

const uint8_t* BuiltinImageTable_Data()
{
    return brimbolt_builtin_images;
}

uint32_t BuiltinImageTable_Size()
{
    return static_cast<uint32_t>(brimbolt_builtin_images_end - brimbolt_builtin_images);
}
