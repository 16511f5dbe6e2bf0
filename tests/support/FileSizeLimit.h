#pragma once

#include <sys/resource.h>

#include <csignal>

namespace brevicue::test
{

/** While alive, no file of this process can grow beyond `bytes`: a disk that fills up halfway
    through a write, reproducible even for root. Writes past the limit fail instead of raising
    SIGXFSZ. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
        : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    void (*previousHandler) (int);
    rlimit previous {};
};

} // namespace brevicue::test
