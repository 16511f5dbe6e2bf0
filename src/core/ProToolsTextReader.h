#pragma once

#include "MarkerList.h"
#include "MarkerReadOptions.h"

#include <string>

namespace brevicue
{

/** True when the text opens like a session-information export ("SESSION NAME:" first). */
bool looksLikeSessionText (const std::string& text);

/** Reads the markers listing of a sequencer's session information exported as text: columns
    found by their header names, names that continue over several lines, positions from the
    sample count when the units are samples, and the rate and start the session states. */
void readProToolsMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list);

} // namespace brevicue
