#pragma once

#include "TempoFinder.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace brevicue
{

/** Runs tempo searches on one background thread, the newest request only. Starting a search
    stops the one running (its shouldStop turns true) and forgets any that has not started; the
    finished result reaches the message thread through `onFinished`, and only when no newer
    search was started meanwhile. */
class FindTempoSearchRunner : private juce::Thread, private juce::AsyncUpdater
{
public:
    using SearchFunction =
        std::function<TempoSearchResult (const TempoSearchRequest&, const std::function<bool()>& shouldStop)>;
    using FinishedCallback = std::function<void (const TempoSearchRequest&, const TempoSearchResult&)>;

    explicit FindTempoSearchRunner (SearchFunction searchToRun = {});
    ~FindTempoSearchRunner() override;

    /** Called on the message thread with each search that finished while it was the newest. */
    FinishedCallback onFinished;

    void start (const TempoSearchRequest& request);
    /** Stops the running search and drops any result not yet delivered. */
    void cancel();

    /** True from start until the result is delivered or the search cancelled. */
    bool isBusy() const;

private:
    void run() override;
    void handleAsyncUpdate() override;

    SearchFunction search;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::optional<TempoSearchRequest> pending;
    std::optional<std::pair<TempoSearchRequest, TempoSearchResult>> finished;
    std::uint64_t generation = 0;
    bool busy = false;
};

} // namespace brevicue
