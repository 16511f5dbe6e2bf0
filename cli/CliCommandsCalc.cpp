#include "CliCommands.h"

namespace brevicue::cli
{

std::vector<CliCommand> calcCommands()
{
    return {};
}

} // namespace brevicue::cli
