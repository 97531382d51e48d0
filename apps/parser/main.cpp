// parser: the lesson player.
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return sx::RunPlayer(argc, argv);
}
