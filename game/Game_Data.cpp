// The game data embedded in the program: the file named at configure time,
// included whole by the assembler. The loader never writes it: every load
// works on a private view of its own, whose pages are copied only where
// the load writes them.
#ifndef BRIMBOLT_GAME_DATA_FILE
#error "BRIMBOLT_GAME_DATA_FILE names the game-data file to embed"
#endif

__asm__(".pushsection .rodata.brimbolt_game_data, \"a\"\n"
        ".balign 16\n"
        ".global brimbolt_game_data\n"
        "brimbolt_game_data:\n"
        ".incbin \"" BRIMBOLT_GAME_DATA_FILE "\"\n"
        ".global brimbolt_game_data_end\n"
        "brimbolt_game_data_end:\n"
        ".popsection\n");
