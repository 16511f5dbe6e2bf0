#pragma once

#include "MarkerList.h"
#include "MarkerReadOptions.h"

#include <string>

namespace brevicue
{

/** True when the first line is the header of this program's own CSV export. */
bool looksLikeBrevicueCsv (const std::string& text);

/** Reads this program's own CSV export: the chained segments' ends are the hits (named after the
    segments), the first chained segment's start is the start, each row's labels are read at the
    row's own rate under the main window's clock, and the first row gives meter and tempo. */
void readBrevicueCsvMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list);

} // namespace brevicue
