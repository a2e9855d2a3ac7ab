/*
 * Passes the arguments to ProgramEntry::run and returns its result as the exit code.
 */
#include "app/startup/ProgramEntry.h"

int main(int argc, char *argv[])
{
    return ProgramEntry::run(argc, argv);
}
