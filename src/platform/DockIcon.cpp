#include "DockIcon.h"

namespace brevicue
{

void applyDockIcon()
{
    // Nothing to do on the platforms built so far: the window icon comes with the window.
}

} // namespace brevicue
