#include "BrevicueApplication.h"

// The framework's entry: creates the application object and runs the message loop.
START_JUCE_APPLICATION (brevicue::BrevicueApplication)
