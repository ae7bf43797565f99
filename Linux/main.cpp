// Entry point of the game program and of the runner; each links its own
// FillGameDescriptor.
#include "Files/Runner/Runner_Load.h"

#include <cstdio>

int main()
{
    // The start-up sequence and the frame loop are not part of the engine
    // yet; the program hands its descriptor to the loader and proves that
    // the engine links.
    Runner_SetDescriptorFiller(FillGameDescriptor);
    std::puts("brimbolt: the engine builds; the game runner is not built yet.");
    return 0;
}
