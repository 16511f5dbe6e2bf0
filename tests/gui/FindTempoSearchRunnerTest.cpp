/*
 * Checks how a FindTempoSearchRunner starts, replaces, cancels and delivers searches that run
 * beside the test's own thread. Three tests hand it a ControlledSearch, which stays busy until it
 * is stopped or released, so the test decides when each step happens; the last test runs the
 * built-in search. Waiting goes through waitFor, which keeps the message loop turning so that
 * onFinished can be called.
 */
#include "FindTempoSearchRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brevicue;

namespace
{
/** A search that runs until it is told to stop (or released), recording what happened to it. */
struct ControlledSearch
{
    // Atomic, because the search changes the counters on its own thread while the test reads them.
    std::atomic<int> started { 0 };
    std::atomic<int> stoppedEarly { 0 };
    std::atomic<bool> release { false };

    FindTempoSearchRunner::SearchFunction function()
    {
        // The function keeps a pointer to this object, which must therefore outlive the runner;
        // the tests declare it first, so it is destroyed last.
        return [this] (const TempoSearchRequest& request, const std::function<bool()>& shouldStop)
        {
            ++started;
            TempoSearchResult result;

            while (! release)
            {
                if (shouldStop())
                {
                    ++stoppedEarly;
                    result.cancelled = true;
                    return result;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            TempoCandidate candidate;
            // The request's slowest tempo comes back as the tempo found, so a delivered 80 tells
            // which start it belongs to.
            candidate.bpm = request.minBpm;
            result.tempos.push_back (candidate);
            return result;
        };
    }
};

TempoSearchRequest requestFrom (int minBpm)
{
    TempoSearchRequest request;
    request.minBpm = minBpm;
    return request;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        test::pumpMessageLoop (2);
    // Evaluated again after the loop, so a condition met by the last pump still counts. It must
    // have no side effects.
    return condition();
}
} // namespace

TEST (FindTempoSearchRunner, ANewStartStopsTheRunningSearchAndOnlyTheNewestIsDelivered)
{
    ControlledSearch search;
    FindTempoSearchRunner runner (search.function());
    std::vector<Rational> delivered;
    runner.onFinished = [&] (const TempoSearchRequest&, const TempoSearchResult& result)
    { delivered.push_back (result.tempos.front().bpm); };

    runner.start (requestFrom (70));
    ASSERT_TRUE (waitFor ([&] { return search.started == 1; }));
    EXPECT_TRUE (runner.isBusy());

    runner.start (requestFrom (80));
    ASSERT_TRUE (waitFor ([&] { return search.started == 2; }));
    // Read as soon as the second search has started, so the first must have ended by then: the two
    // may not overlap.
    EXPECT_EQ (search.stoppedEarly, 1);

    search.release = true;
    ASSERT_TRUE (waitFor ([&] { return ! delivered.empty(); }));
    // Gives a second, unwanted delivery the chance to show up before the count is checked.
    test::deliverPendingMessages();
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered.front(), Rational (80));
    EXPECT_FALSE (runner.isBusy());
}

TEST (FindTempoSearchRunner, CancelStopsTheSearchAndDeliversNothing)
{
    ControlledSearch search;
    FindTempoSearchRunner runner (search.function());
    auto deliveries = 0;
    runner.onFinished = [&] (const TempoSearchRequest&, const TempoSearchResult&) { ++deliveries; };

    runner.start (requestFrom (70));
    ASSERT_TRUE (waitFor ([&] { return search.started == 1; }));
    runner.cancel();
    ASSERT_TRUE (waitFor ([&] { return search.stoppedEarly == 1; }));
    EXPECT_FALSE (runner.isBusy());

    // The search has ended by now; the extra 50 ms let a wrongly posted result arrive.
    test::pumpMessageLoop (50);
    EXPECT_EQ (deliveries, 0);
}

TEST (FindTempoSearchRunner, DestroyingTheRunnerStopsARunningSearch)
{
    ControlledSearch search;
    {
        FindTempoSearchRunner runner (search.function());
        runner.start (requestFrom (70));
        ASSERT_TRUE (waitFor ([&] { return search.started == 1; }));
    }
    // Read without waiting, so the destructor may return only once the search has ended.
    EXPECT_EQ (search.stoppedEarly, 1);
}

TEST (FindTempoSearchRunner, RunsTheRealSearchByDefault)
{
    FindTempoSearchRunner runner;
    std::optional<TempoSearchResult> delivered;
    runner.onFinished = [&] (const TempoSearchRequest&, const TempoSearchResult& result)
    { delivered = result; };

    TempoSearchRequest request;
    request.rateLabel = "24";
    request.startSeconds = 3600;
    for (const auto& [frames, name] : { std::pair<int, const char*> { 4 * 24 + 7, "H1" },
                                        { 9 * 24 + 15, "H2" },
                                        { 15 * 24 + 13, "H3" },
                                        { 19 * 24 + 20, "H4" } })
    {
        TempoHit hit;
        hit.name = name;
        // Frame 4 * 24 + 7 = 103 gives 3600 + 103 / 24 s, kept as an exact fraction.
        hit.seconds = Rational (3600) + Rational (frames, 24);
        request.hits.push_back (hit);
    }

    runner.start (request);
    ASSERT_TRUE (waitFor ([&] { return delivered.has_value(); }, 20000));
    ASSERT_FALSE (delivered->tempos.empty());
    EXPECT_EQ (delivered->tempos.front().bpm.toDecimalString (3), "111.957");
}
