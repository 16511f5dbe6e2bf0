#pragma once

#include "MarkerList.h"
#include "MarkerReadOptions.h"

#include <string>

namespace brevicue
{

/** True when the text holds a TITLE: or FCM: line or an edit event line. */
bool looksLikeEdl (const std::string& text);

/** Reads hits from a CMX3600 edit decision list: the record-in of every event (the second line
    of a dissolve) or the locator comments ("* LOC: 01:00:01:14 RED  TEXT"). The list states no
    frame rate, so the caller's rate is needed; "FCM:" says whether its labels drop frames. */
void readEdlMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list);

} // namespace brevicue
