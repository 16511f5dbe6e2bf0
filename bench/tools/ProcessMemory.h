#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace brevicue::bench
{

/** The value in kB of `key` in a /proc file of `key: value kB` lines; -1 if absent. */
inline long readKib (const std::string& path, const std::string& key)
{
    std::ifstream file (path);
    for (std::string line; std::getline (file, line);)
        if (line.rfind (key + ":", 0) == 0)
            return std::atol (line.c_str() + key.size() + 1);
    return -1;
}

/** A running process's memory, in KiB; -1 where unreadable. */
struct Memory
{
    long peakResidentKib = -1; // VmHWM
    long residentKib = -1;     // VmRSS
    long anonymousKib = -1;    // smaps_rollup Anonymous: resident anonymous pages
    long privateDirtyKib = -1; // smaps_rollup Private_Dirty
};

inline Memory readMemory (pid_t pid)
{
    const auto proc = "/proc/" + std::to_string (pid);
    return { readKib (proc + "/status", "VmHWM"), readKib (proc + "/status", "VmRSS"),
             readKib (proc + "/smaps_rollup", "Anonymous"),
             readKib (proc + "/smaps_rollup", "Private_Dirty") };
}

} // namespace brevicue::bench
