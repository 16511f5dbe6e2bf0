/*
 * Hands the arguments to runCli and returns its exit status.
 */
#include "CliCommands.h"

int main (int argc, char** argv)
{
    return brevicue::cli::runCli (argc, argv);
}
