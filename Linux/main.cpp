// Entry point of the game program and of the runner; each links its own
// FillGameDescriptor.
#include "Files/Runner/Runner_Load.h"
#include "Linux/Linux_Runner.h"
#include "Linux/Linux_Signals.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    Signals_Install();
    Runner_SetDescriptorFiller(FillGameDescriptor);
    return Runner_Main(std::vector<std::string>(argv, argv + argc));
}
