/*
 * Runs searches one after another on a worker thread that sleeps until a request is posted. A
 * request goes from start through pending to run, and its outcome goes through finished and an
 * async update to the callback on the message thread. One mutex guards pending, finished, busy and
 * the generation number. Starting or cancelling raises that number, so a search that finds it
 * changed knows its work is no longer wanted.
 */
#include "FindTempoSearchRunner.h"

namespace brevicue
{

FindTempoSearchRunner::FindTempoSearchRunner (SearchFunction searchToRun)
    : juce::Thread ("Find Tempo search")
    , search (searchToRun ? std::move (searchToRun)
                          : SearchFunction ([] (const TempoSearchRequest& request,
                                                const std::function<bool()>& shouldStop)
                                            { return findTempos (request, shouldStop); }))
{
    // Started in the body, when the members exist, because run uses the lock, the condition and
    // the search straight away.
    startThread();
}

FindTempoSearchRunner::~FindTempoSearchRunner()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        // A running search sees the new number at its next poll. The exit flag is set under the
        // lock so that the worker cannot miss the wake-up between testing its condition and going
        // to sleep.
        ++generation;
        pending.reset();
        signalThreadShouldExit();
    }
    wake.notify_all();
    stopThread (10000);
    cancelPendingUpdate();
}

void FindTempoSearchRunner::start (const TempoSearchRequest& request)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        ++generation;
        pending = request;
        finished.reset();
        busy = true;
    }
    wake.notify_all();
}

void FindTempoSearchRunner::cancel()
{
    std::lock_guard<std::mutex> guard (lock);
    ++generation;
    pending.reset();
    finished.reset();
    busy = false;
}

bool FindTempoSearchRunner::isBusy() const
{
    std::lock_guard<std::mutex> guard (lock);
    return busy;
}

void FindTempoSearchRunner::run()
{
    while (! threadShouldExit())
    {
        TempoSearchRequest request;
        std::uint64_t ownGeneration = 0;
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this] { return pending.has_value() || threadShouldExit(); });

            if (threadShouldExit())
                return;

            request = std::move (*pending);
            pending.reset();
            ownGeneration = generation;
        }

        // The search polls this between candidates: a newer start, a cancel or the end of the
        // thread all end it early.
        const auto shouldStop = [this, ownGeneration]
        {
            if (threadShouldExit())
                return true;
            std::lock_guard<std::mutex> guard (lock);
            return generation != ownGeneration;
        };

        auto result = search (request, shouldStop);

        std::lock_guard<std::mutex> guard (lock);
        if (generation != ownGeneration || result.cancelled)
            continue;

        finished.emplace (std::move (request), std::move (result));
        triggerAsyncUpdate();
    }
}

void FindTempoSearchRunner::handleAsyncUpdate()
{
    std::optional<std::pair<TempoSearchRequest, TempoSearchResult>> delivered;
    {
        // The result is swapped out under the lock and handed over after its release, so
        // onFinished can call start or cancel without deadlocking.
        std::lock_guard<std::mutex> guard (lock);
        delivered.swap (finished);
        if (delivered.has_value() && ! pending.has_value())
            busy = false;
    }

    if (delivered.has_value() && onFinished)
        onFinished (delivered->first, delivered->second);
}

} // namespace brevicue
