#include "CliCommands.h"

namespace brevicue::cli
{

std::vector<CliCommand> notationCommands()
{
    return {};
}

} // namespace brevicue::cli
