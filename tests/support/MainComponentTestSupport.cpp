// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "MainComponentTestAccess.h"

namespace brevicue::test
{

namespace
{
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void allowDesktopWindowsWithoutAWindowManager()
{
    // A test binary is no standalone application, so the framework installs no X error handler,
    // and under a bare X server (no window manager, none of its atoms) a new window's property
    // requests fail; Xlib's default handler would then end the process.
    if (auto* symbols = juce::X11Symbols::getInstanceWithoutCreating())
        symbols->xSetErrorHandler (ignoreXError);
}

} // namespace brevicue::test
