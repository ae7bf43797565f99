// Entry point of the game program.
#include <cstdio>

int main()
{
    // The runner (start-up, game data and frame loop) is not part of the
    // engine yet; the program only proves that the engine links.
    std::puts("brimbolt: the engine builds; the game runner is not built yet.");
    return 0;
}
