// Marker files read as format "protools" from any bytes: the reader never crashes, hangs or reads
// out of bounds, and what it gives keeps the properties of MarkerReaderFuzzing.h.

#include "MarkerReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    return brevicue::fuzz::fuzzMarkerFormat (bytes, size, brevicue::MarkerFormat::protools);
}
