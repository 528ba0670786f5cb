/*
 * Program entry: StruktonStart receives argc and argv and gives the exit code.
 */
#include "StruktonStart.h"

int main(int argc, char* argv[])
{
    return StruktonStart(argc, argv);
}
