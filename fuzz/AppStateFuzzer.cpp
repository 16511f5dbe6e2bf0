// The application state driven by a stream of operations decoded from the fuzz input, next to a
// plain model of the segment list that the operations are expected to produce.
//
// After every operation:
// - at least one segment, a valid active index, the same list (inputs, ids, names) and active
//   index as the model;
// - the total equals the sum of the resolved durations of the chained, non-reverse segments;
// - tempo and duration held in the supported range; a duration-input segment is as long as its
//   duration unless its chain ran out of the supported range; a chained segment that follows a
//   counted one at the same rate starts at its end;
// - a second rebuild changes nothing;
// - exactly one change notification for an operation that changes something, none otherwise.
// Asked for by the input, and once at the end: no text shown or exported reads "nan" or "inf".

#include "FuzzSupport.h"
#include "SegmentFuzzing.h"

#include "AppState.h"
#include "SupportedRange.h"
#include "Timecode.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using namespace brevicue;
using namespace brevicue::fuzz;

// Keeps one input's work bounded: every operation rebuilds the whole list.
constexpr size_t segmentLimit = 48;

// Counts deliveries since the last reset; Session sets it back to zero after each reading.
class NotificationCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    int count = 0;
};

// Stricter than == in one way and looser in another: 0.0 and -0.0 differ, while a NaN equals a NaN
// with the same bits.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// For totals, where the sign of a zero or the bits of a NaN carry no meaning.
bool sameSum (double a, double b)
{
    return sameBits (a, b) || (a == b) || (std::isnan (a) && std::isnan (b));
}

// Leaves out the three resolved fields, which the rebuild computes and the model does not hold up
// to date. A new input field in SegmentData must be added here to be checked.
bool sameInputs (const SegmentData& a, const SegmentData& b)
{
    return a.id == b.id && a.name == b.name && a.startTimecode == b.startTimecode &&
           a.endTimecode == b.endTimecode && a.frameRateLabel == b.frameRateLabel &&
           a.timeSignature.numerator == b.timeSignature.numerator &&
           a.timeSignature.denominator == b.timeSignature.denominator && sameBits (a.tempoBpm, b.tempoBpm) &&
           a.bars == b.bars && a.mode == b.mode && a.useDuration == b.useDuration &&
           a.musicalMode == b.musicalMode && a.chained == b.chained &&
           sameBits (a.durationSeconds, b.durationSeconds);
}

// Adds the resolved outputs, for comparing the state with its own earlier copy.
bool sameSegment (const SegmentData& a, const SegmentData& b)
{
    return sameInputs (a, b) && a.resolvedStartTimecode == b.resolvedStartTimecode &&
           a.resolvedEndTimecode == b.resolvedEndTimecode &&
           sameBits (a.resolvedDurationSeconds, b.resolvedDurationSeconds);
}

// The single segment that clearAll is expected to leave behind; it differs from the default one in
// the fields set here.
SegmentData clearedSegment()
{
    auto segment = makeDefaultSegment (1);
    segment.endTimecode = "00:00:00:00";
    segment.bars = 4;
    segment.durationSeconds = 0.0;
    segment.chained = true;
    return segment;
}

/** A random change of one or a few fields, applied alike to the state and to the model. */
AppState::SegmentEdit anyEdit (FuzzedDataProvider& data)
{
    // Each random value is drawn now and captured by its step. The finished edit runs twice, on
    // the model and on the state, and must do the same both times; drawing inside a step would
    // give the two sides different values.
    std::vector<std::function<void (SegmentData&)>> steps;
    const auto count = data.ConsumeIntegralInRange (1, 3);

    // Steps may hit the same field more than once and run in order, so two toggles of one flag
    // cancel out.
    for (int i = 0; i < count; ++i)
    {
        switch (data.ConsumeIntegralInRange (0, 14))
        {
            case 0:
                steps.push_back ([v = anyName (data)] (SegmentData& s) { s.name = v; });
                break;
            case 1:
                steps.push_back ([v = anyTimecodeText (data)] (SegmentData& s) { s.startTimecode = v; });
                break;
            case 2:
                steps.push_back ([v = anyTimecodeText (data)] (SegmentData& s) { s.endTimecode = v; });
                break;
            case 3:
                steps.push_back ([v = anyFrameRateLabel (data)] (SegmentData& s) { s.frameRateLabel = v; });
                break;
            case 4:
                steps.push_back ([v = anyInt (data)] (SegmentData& s) { s.timeSignature.numerator = v; });
                break;
            case 5:
                steps.push_back ([v = anyInt (data)] (SegmentData& s) { s.timeSignature.denominator = v; });
                break;
            case 6:
                // May lie outside the supported range. The model is brought back by holdInputs
                // after the edit, and the state is expected to end up with the same bits.
                steps.push_back ([v = anyDouble (data)] (SegmentData& s) { s.tempoBpm = v; });
                break;
            case 7:
                steps.push_back ([v = anyInt (data)] (SegmentData& s) { s.bars = v; });
                break;
            case 8:
                steps.push_back ([v = anyMode (data)] (SegmentData& s) { s.mode = v; });
                break;
            case 9:
                // Toggles depend on the old value, so they rely on both sides being equal
                // beforehand, which the check after the previous operation has established.
                steps.push_back ([] (SegmentData& s) { s.useDuration = ! s.useDuration; });
                break;
            case 10:
                steps.push_back ([] (SegmentData& s) { s.musicalMode = ! s.musicalMode; });
                break;
            case 11:
                steps.push_back ([] (SegmentData& s) { s.chained = ! s.chained; });
                break;
            case 12:
                steps.push_back ([v = anyDouble (data)] (SegmentData& s) { s.durationSeconds = v; });
                break;
            case 13:
                // Outputs written by a careless caller: the rebuild must overwrite them.
                steps.push_back (
                    [a = anyTimecodeText (data), b = anyTimecodeText (data),
                     d = anyDouble (data)] (SegmentData& s)
                    {
                        s.resolvedStartTimecode = a;
                        s.resolvedEndTimecode = b;
                        s.resolvedDurationSeconds = d;
                    });
                break;
            // Reached by 14 only. The frame rate is looked up when the edit runs, so a rate change
            // earlier in the same edit already counts.
            default:
                // A committed field, as the editors store it.
                steps.push_back (
                    [v = anyTimecodeText (data)] (SegmentData& s)
                    { s.endTimecode = Timecode::normalizeInput (v, findFrameRate (s.frameRateLabel)); });
                break;
        }
    }

    // The steps are copied into the edit, which outlives this function.
    return [steps] (SegmentData& s)
    {
        for (const auto& step : steps)
            step (s);
    };
}

// Runs one fuzz input against a real AppState and the model beside it. Each changing operation is
// applied to the model first, then to the state, and expectNotifications delivers the pending
// change, compares the count and checks all invariants. The model holds inputs only; resolved
// times are checked by rules in checkTimeline, not by computing them a second time.
class Session
{
public:
    // The model starts with one default segment; the "start" check in run confirms that the state
    // does too.
    Session()
    {
        state.addChangeListener (&notifications);
        model.push_back (makeDefaultSegment (1));
    }

    // Members are destroyed in reverse order, so the counter goes before the state and must be
    // unregistered first. The queue is emptied while the state still exists.
    ~Session()
    {
        state.removeChangeListener (&notifications);
        drainMessageQueue();
    }

    void run (FuzzedDataProvider& data)
    {
        checkInvariants ("start");

        // Each step uses up at least the byte that picks the operation, so the loop ends. When
        // data runs out in the middle of an operation, the provider returns the low end of each
        // range and the operation still completes.
        while (data.remaining_bytes() > 0)
            step (data);

        checkTexts();
    }

private:
    void step (FuzzedDataProvider& data)
    {
        switch (data.ConsumeIntegralInRange (0, 7))
        {
            case 0:
            {
                // Half of the draws stay near the valid indices, with some just outside on both
                // sides; the others may be any integer, including the extremes.
                const auto index = data.ConsumeBool() ? data.ConsumeIntegralInRange (-2, 8) : anyInt (data);
                // An index out of range is expected to be clamped: with three segments, 7 selects
                // 2 and -2 selects 0. Selecting the index that is already active must stay silent.
                const auto clamped = juce::jlimit (0, static_cast<int> (model.size()) - 1, index);
                const auto changes = clamped != modelActive;
                modelActive = clamped;
                state.setActiveIndex (index);
                expectNotifications (changes ? 1 : 0, "setActiveIndex " + juce::String (index));
                break;
            }
            case 1:
            {
                const auto edit = anyEdit (data);
                edit (model[static_cast<size_t> (modelActive)]);
                // Has to follow the edit, because the state stores held values and the comparison
                // is bit for bit.
                supportedRange::holdInputs (model[static_cast<size_t> (modelActive)]);
                state.updateActiveSegment (edit);
                // One notification is expected even when the edit happens to leave every field as
                // it was.
                expectNotifications (1, "updateActiveSegment");
                break;
            }
            case 2:
            {
                const auto index = data.ConsumeBool() ? data.ConsumeIntegralInRange (-2, 8) : anyInt (data);
                const auto edit = anyEdit (data);
                // Unlike the active index, this one is not clamped: an index outside the list must
                // change nothing and notify nobody.
                const auto inRange = index >= 0 && index < static_cast<int> (model.size());

                if (inRange)
                {
                    edit (model[static_cast<size_t> (index)]);
                    supportedRange::holdInputs (model[static_cast<size_t> (index)]);
                }

                state.updateSegment (index, edit);
                expectNotifications (inRange ? 1 : 0, "updateSegment " + juce::String (index));
                break;
            }
            case 3:
                // At the limit the operation is skipped on both sides; removing or clearing makes
                // room again.
                if (model.size() < segmentLimit)
                {
                    addToModel();
                    state.addSegment();
                    expectNotifications (1, "addSegment");
                }
                break;
            case 4:
            {
                // The last remaining segment cannot be removed, so the list never becomes empty.
                const auto changes = model.size() > 1;

                if (changes)
                {
                    model.erase (model.begin() + modelActive);
                    // The index stays put and so selects the segment that followed. Only removing
                    // the final one moves it back: with three segments and 2 active, it becomes 1.
                    modelActive = juce::jmin (modelActive, static_cast<int> (model.size()) - 1);
                }

                state.removeActiveSegment();
                expectNotifications (changes ? 1 : 0, "removeActiveSegment");
                break;
            }
            case 5:
                model.assign (1, clearedSegment());
                modelActive = 0;
                state.clearAll();
                expectNotifications (1, "clearAll");
                break;
            // The text operations change nothing, so no notification is expected and the model is
            // left alone.
            case 6:
                checkActiveTexts();
                break;
            default:
                checkTexts();
                break;
        }
    }

    // The new segment copies the last one, not the active one, and becomes active. Its id follows
    // the last id, not the list size: with ids 1 and 3 left, the next is 4, named "Segment 4".
    void addToModel()
    {
        auto next = model.back();
        next.id = model.back().id + 1;
        next.name = "Segment " + juce::String (next.id);
        // Starts where the last segment's entered end is, not its resolved end.
        next.startTimecode = model.back().endTimecode;
        // A segment entered by duration starts out standalone, any other one chained.
        next.chained = ! next.useDuration;
        model.push_back (next);
        modelActive = static_cast<int> (model.size()) - 1;
    }

    // Ends every changing operation. Dispatching here makes the delivery synchronous, so the count
    // belongs to this operation alone. The counter is reset before the checks, since the second
    // rebuild uses it again.
    void expectNotifications (int expected, const juce::String& operation)
    {
        state.dispatchPendingMessages();
        const auto seen = notifications.count;
        postedMessages += seen;
        notifications.count = 0;
        FUZZ_CHECK (seen == expected, operation + ": " + juce::String (seen) + " notifications");
        checkInvariants (operation);
    }

    // Shows inputs and resolved times side by side, for failure messages only.
    juce::String describeList() const
    {
        juce::String text;
        const auto& segments = state.getSegments();

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& s = segments[i];
            text << "\n  " << static_cast<int> (i) << ": " << s.startTimecode << " - " << s.endTimecode
                 << " @" << s.frameRateLabel << (s.useDuration ? " dur " : " tc ")
                 << juce::String (s.durationSeconds, 6) << (s.chained ? " chained" : " standalone") << " -> "
                 << s.resolvedStartTimecode << " - " << s.resolvedEndTimecode << " ("
                 << juce::String (s.resolvedDurationSeconds, 6) << ")";
        }

        return text;
    }

    // The order matters: the list must be non-empty and the index valid before the active segment
    // is looked up, and the sizes must agree before the loop reads model[i].
    void checkInvariants (const juce::String& operation)
    {
        const auto& segments = state.getSegments();
        // A callable, so the list is described as it stands at each check, including after the
        // second rebuild.
        const auto context = [&] { return juce::String ("after " + operation + describeList()); };

        FUZZ_CHECK (! segments.empty(), context());
        FUZZ_CHECK (state.getActiveIndex() >= 0 &&
                        state.getActiveIndex() < static_cast<int> (segments.size()),
                    context());
        FUZZ_CHECK (state.getActiveIndex() == modelActive, context());
        // Compares addresses: the active segment has to be the element in the list itself, not a
        // copy that could go stale.
        FUZZ_CHECK (&state.getActiveSegment() == &segments[static_cast<size_t> (modelActive)], context());
        FUZZ_CHECK (segments.size() == model.size(), context());

        for (size_t i = 0; i < segments.size(); ++i)
            FUZZ_CHECK (sameInputs (segments[i], model[i]),
                        context() + "\nsegment " + juce::String (static_cast<int> (i)));

        checkTimeline (context);
        checkSecondRebuildChangesNothing (context);
    }

    // Walks the list once, keeping the running sum and the last segment that counted towards it.
    // The pointer stays valid because nothing here changes the list.
    void checkTimeline (const Context& context) const
    {
        const auto& segments = state.getSegments();
        double counted = 0.0;
        const SegmentData* lastCounted = nullptr;

        for (const auto& s : segments)
        {
            // A duration is held in the supported range as it enters, and a chain that would run
            // past the range ends there.
            FUZZ_CHECK (s.durationSeconds >= 0.0 && s.durationSeconds <= supportedRange::maxSeconds,
                        context());
            FUZZ_CHECK (s.tempoBpm >= 0.0 && s.tempoBpm <= supportedRange::maxTempoBpm, context());

            // Either the full duration is kept, or it is cut and the end sits exactly at the
            // limit. A 20 s segment that starts 5 s before maxSeconds may thus resolve to 5 s, but
            // a shorter duration ending anywhere else is an error.
            if (s.useDuration)
                FUZZ_CHECK (
                    sameBits (s.resolvedDurationSeconds, s.durationSeconds) ||
                        (s.resolvedDurationSeconds < s.durationSeconds &&
                         s.resolvedEndTimecode == Timecode::fromSeconds (supportedRange::maxSeconds,
                                                                         findFrameRate (s.frameRateLabel))),
                    context());

            // Compares the entries found, not the labels, so two labels that lead to the same
            // entry count as one rate. Across different rates the timecode texts need not match,
            // and the check below is skipped.
            const auto sameRateAsLastCounted =
                lastCounted != nullptr &&
                &findFrameRate (lastCounted->frameRateLabel) == &findFrameRate (s.frameRateLabel);

            if (s.chained && sameRateAsLastCounted)
                FUZZ_CHECK (s.resolvedStartTimecode == lastCounted->resolvedEndTimecode, context());

            // Standalone and reverse segments neither add to the sum nor become the reference for
            // the next start. With chained 10 s, standalone 5 s and chained 20 s, the sum is 30 s
            // and the third segment is held against the end of the first.
            if (s.chained && ! isReverseTimelineSegment (s))
            {
                counted += s.resolvedDurationSeconds;
                lastCounted = &s;
            }
        }

        // The sum is built in list order, so the rounding can match the state's total without a
        // tolerance.
        FUZZ_CHECK (sameSum (state.getTotalTimelineSeconds(), counted),
                    context() + "\ntotal " + juce::String (state.getTotalTimelineSeconds(), 17) +
                        ", counted " + juce::String (counted, 17));
    }

    void checkSecondRebuildChangesNothing (const Context& context)
    {
        // A copy, not a reference: the rebuild would otherwise change both sides of the
        // comparison.
        const auto before = state.getSegments();
        const auto totalBefore = state.getTotalTimelineSeconds();

        // An edit that does nothing still makes the state rebuild. If outputs fed back into
        // inputs, or rounding crept in, the second result would differ.
        state.updateActiveSegment ([] (SegmentData&) {});
        state.dispatchPendingMessages();
        // This extra notification is taken out here; left in the counter, it would be charged to
        // the next operation.
        postedMessages += notifications.count;
        notifications.count = 0;

        const auto& after = state.getSegments();
        FUZZ_CHECK (after.size() == before.size(), context());

        for (size_t i = 0; i < after.size(); ++i)
            FUZZ_CHECK (sameSegment (after[i], before[i]),
                        context() + "\nrebuilt again, segment " + juce::String (static_cast<int> (i)));

        // The second comparison lets 0.0 and -0.0 pass as the same total.
        FUZZ_CHECK (sameBits (state.getTotalTimelineSeconds(), totalBefore) ||
                        state.getTotalTimelineSeconds() == totalBefore,
                    context());
    }

    // Collects every text the active segment shows into one array, so a single loop tests them all
    // and a failure names the one at fault.
    void checkActiveTexts() const
    {
        const auto result = state.getActiveResult();
        juce::StringArray texts (result.details);
        texts.add (result.mainValue);
        texts.add (result.subtitle);

        for (const auto& section : result.sections)
        {
            texts.add (section.headline);
            texts.addArray (section.lines);
        }

        texts.add (state.getTimeDifferenceText());
        texts.add (state.getTotalTimelineText());

        for (const auto& text : texts)
            FUZZ_CHECK (! showsNonFiniteNumber (text), "shown: '" + text + "'" + describeList());
    }

    // The wider check: the active texts, then the resolved times of the whole list, the clipboard
    // summary and the CSV.
    void checkTexts() const
    {
        checkActiveTexts();

        for (const auto& s : state.getSegments())
            FUZZ_CHECK (! showsNonFiniteNumber (s.resolvedStartTimecode + s.resolvedEndTimecode),
                        describeList());

        const auto summary = state.buildClipboardSummary();
        FUZZ_CHECK (! showsNonFiniteNumber (summary), "summary:\n" + summary);

        // Names and labels come from an alphabet without those letters, so any hit is a number.
        const auto csv = state.buildCsvExport();
        FUZZ_CHECK (! showsNonFiniteNumber (csv), "CSV:\n" + csv);
    }

    /** Delivers the messages that the notifications posted (already handled through
        dispatchPendingMessages, so they do nothing), so the queue does not grow across inputs.
        One pass of the loop delivers everything queued; a pass with nothing queued would wait. */
    void drainMessageQueue()
    {
        if (postedMessages > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    // Declared before the counter that listens to it, so it is destroyed after it.
    AppState state;
    NotificationCounter notifications;
    std::vector<SegmentData> model;
    // Stays a valid index into model: each operation that changes the list adjusts it before the
    // state is touched.
    int modelActive = 0;
    // The sum of all notifications seen, including those of the second rebuilds; it tells
    // drainMessageQueue whether anything was queued.
    int postedMessages = 0;
};
} // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The thread that runs the inputs is the message thread: change notifications are posted to
    // its queue.
    juce::MessageManager::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data (bytes, size);
    // A new session for each input, so a failure can be reproduced from that input alone. Its
    // destructor empties the message queue before the next one starts.
    Session session;
    session.run (data);
    // Zero tells libFuzzer that the input may be kept in the corpus.
    return 0;
}
