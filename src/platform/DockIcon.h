#pragma once

namespace brevicue
{

/** Platform hook for the application icon, called first at start-up. */
void applyDockIcon();

} // namespace brevicue
