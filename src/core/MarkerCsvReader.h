#pragma once

#include "MarkerList.h"
#include "MarkerReadOptions.h"

#include <string>

namespace brevicue
{

/** Reads markers from comma-, semicolon-, tab- or bar-separated text, or from plain text with a
    time at the start of each line. The delimiter, a header and the time and name columns are
    found from the content. */
void readCsvMarkers (const std::string& text, const MarkerReadOptions& options, MarkerList& list);

} // namespace brevicue
