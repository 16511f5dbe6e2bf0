#include "CliCommands.h"

namespace brevicue::cli
{

std::vector<CliCommand> tempoCommands()
{
    return {};
}

} // namespace brevicue::cli
