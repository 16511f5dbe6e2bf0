#include "FieldBinding.h"

#include "FrameRateOption.h"
#include "NumberText.h"
#include "Timecode.h"

#include <algorithm>
#include <optional>

namespace brevicue
{

namespace
{
/** Editor properties: the segment whose value the field shows, and the text it was last given. */
const juce::Identifier shownSegmentProperty { "brevicueShownSegment" };
const juce::Identifier shownTextProperty { "brevicueShownText" };

juce::String withoutBlanks (const juce::String& text)
{
    juce::String kept;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();

        if (! juce::CharacterFunctions::isWhitespace (character))
            kept += juce::String::charToString (character);
    }

    return kept;
}

bool holdsOneSeparatorAtMost (const juce::String& text)
{
    int separators = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        separators += (character == '.' || character == ',') ? 1 : 0;
    }

    return separators <= 1;
}

/** What each kind of field reads while typing, reads on commit and shows after a commit. */
struct TimecodeKind
{
    using Value = juce::String;
    using Setter = FieldBinder::TimecodeSetter;
    using Getter = std::function<juce::String (const SegmentData&)>;

    static std::optional<Value> readTyping (const juce::String& text)
    {
        return Timecode::sanitizeInput (text);
    }

    static Value readCommitted (const juce::String& text, const SegmentData& segment)
    {
        return Timecode::normalizeInput (text, findFrameRate (segment.frameRateLabel));
    }

    static juce::String shownAfterCommit (const Value& committed, const SegmentData&, const Getter&)
    {
        return committed;
    }
};

struct DecimalKind
{
    using Value = double;
    using Setter = FieldBinder::DecimalSetter;
    using Getter = FieldBinder::DecimalGetter;

    /** A lone separator is the start of a number still being typed, not a zero. */
    static std::optional<Value> readTyping (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed == "." || trimmed == ",")
            return std::nullopt;

        return numberText::readDecimal (trimmed);
    }

    static Value readCommitted (const juce::String& text, const SegmentData&)
    {
        return numberText::readDecimal (text.trim());
    }

    /** The value the model holds, so the field agrees with everything else on the screen. */
    static juce::String shownAfterCommit (const Value&, const SegmentData& segment, const Getter& getter)
    {
        return show (getter (segment));
    }

    static juce::String show (Value value) { return numberText::formatFixed (value, 3); }
};

struct IntegerKind
{
    using Value = int;
    using Setter = FieldBinder::IntegerSetter;
    using Getter = FieldBinder::IntegerGetter;

    static std::optional<Value> readTyping (const juce::String& text)
    {
        return numberText::readSaturatedInt (text.trim());
    }

    static Value readCommitted (const juce::String& text, const SegmentData&)
    {
        return numberText::readSaturatedInt (text.trim());
    }

    /** The value as read, before the setter's floor: a numerator committed as 0 shows 0. */
    static juce::String shownAfterCommit (const Value& committed, const SegmentData&, const Getter&)
    {
        return show (committed);
    }

    static juce::String show (Value value) { return juce::String (value); }
};

/** The number a field shows, or none (an empty field, a lone separator). */
template <typename Kind>
std::optional<typename Kind::Value> readShownNumber (const juce::String& text)
{
    if (text.trim().isEmpty())
        return std::nullopt;

    return Kind::readTyping (text);
}

template <typename Value>
Value addStep (Value base, Value delta)
{
    if constexpr (std::is_same_v<Value, int>)
        return numberText::addSaturated (base, delta);
    else
        return base + delta;
}
} // namespace

//==============================================================================
void FieldEditor::insertTextAtCaret (const juce::String& textToInsert)
{
    // Deleting (cut) inserts nothing and is always allowed.
    if (textToInsert.isEmpty())
    {
        juce::TextEditor::insertTextAtCaret (textToInsert);
        return;
    }

    const auto kept = withoutBlanks (textToInsert);

    if (kept.isEmpty())
        return;

    if (auto* filter = getInputFilter(); filter != nullptr && filter->filterNewText (*this, kept) != kept)
        return;

    const auto selected = getHighlightedRegion();
    const auto text = getText();
    const auto wholeText =
        text.substring (0, selected.getStart()) + kept + text.substring (selected.getEnd());

    if (acceptsText && ! acceptsText (wholeText))
        return;

    juce::TextEditor::insertTextAtCaret (kept);
}

void FieldEditor::setBackgroundDrawnBehind (bool drawnBehind)
{
    if (drawnBehind == backgroundDrawnBehind)
        return;

    backgroundDrawnBehind = drawnBehind;
    repaint();
}

void FieldEditor::paint (juce::Graphics& g)
{
    if (! backgroundDrawnBehind)
        juce::TextEditor::paint (g);
}

//==============================================================================
FieldBinder::FieldBinder (AppState& state, const bool& isRefreshing, std::function<void()> refresh)
    : appState (state)
    , refreshing (isRefreshing)
    , refreshScreen (std::move (refresh))
{
}

void FieldBinder::bindTimecode (FieldEditor& editor, TimecodeSetter setter)
{
    bind<TimecodeKind> (editor, std::move (setter), {});
}

void FieldBinder::bindDecimal (FieldEditor& editor, DecimalSetter setter, DecimalGetter getter)
{
    editor.acceptsText = holdsOneSeparatorAtMost;
    bind<DecimalKind> (editor, std::move (setter), std::move (getter));
}

void FieldBinder::bindInteger (FieldEditor& editor, IntegerSetter setter)
{
    bind<IntegerKind> (editor, std::move (setter), {});
}

void FieldBinder::commitTimecode (FieldEditor& editor, const TimecodeSetter& setter)
{
    commit<TimecodeKind> (editor, setter, {});
}

void FieldBinder::commitDecimal (FieldEditor& editor, const DecimalSetter& setter,
                                 const DecimalGetter& getter)
{
    commit<DecimalKind> (editor, setter, getter);
}

void FieldBinder::commitInteger (FieldEditor& editor, const IntegerSetter& setter)
{
    commit<IntegerKind> (editor, setter, {});
}

void FieldBinder::nudgeDecimal (FieldEditor& editor, double delta, double lowest, const DecimalSetter& setter,
                                const DecimalGetter& getter)
{
    nudge<DecimalKind> (editor, delta, lowest, setter, getter);
}

void FieldBinder::nudgeInteger (FieldEditor& editor, int delta, int lowest, const IntegerSetter& setter,
                                const IntegerGetter& getter)
{
    nudge<IntegerKind> (editor, delta, lowest, setter, getter);
}

//==============================================================================
template <typename Kind>
void FieldBinder::bind (FieldEditor& editor, typename Kind::Setter setter, typename Kind::Getter getter)
{
    editor.onTextChange = [this, &editor, setter]
    {
        repaintWholeField (editor);

        if (refreshing)
            return;

        if (const auto value = Kind::readTyping (editor.getText()))
            editShownSegment (editor, [&] (SegmentData& s) { setter (s, *value); });
    };

    editor.onReturnKey = [this, &editor, setter, getter] { commit<Kind> (editor, setter, getter); };
    editor.onFocusLost = [this, &editor, setter, getter] { commit<Kind> (editor, setter, getter); };
}

template <typename Kind>
void FieldBinder::commit (FieldEditor& editor, const typename Kind::Setter& setter,
                          const typename Kind::Getter& getter)
{
    if (refreshing)
        return;

    const auto index = findShownSegment (editor);

    if (index < 0)
    {
        // The segment the text was typed for is gone, and with it the commit; the field must not
        // keep that text but show the active segment again (no change message will come).
        refreshScreen();
        return;
    }

    // A field left as it was shown (focused, then left without typing) changes nothing: the text
    // may round the model's value, and committing it would change the model behind the user.
    // The screen is still rewritten, so a field that was left shows the model's value again.
    if (editor.getText() == editor.getProperties()[shownTextProperty].toString())
    {
        refreshScreen();
        return;
    }

    const auto& segment = appState.getSegments()[static_cast<size_t> (index)];
    const auto value = Kind::readCommitted (editor.getText(), segment);
    editShownSegment (editor, [&] (SegmentData& s) { setter (s, value); });

    const auto& stored = appState.getSegments()[static_cast<size_t> (index)];
    showText (editor, Kind::shownAfterCommit (value, stored, getter));
}

template <typename Kind>
void FieldBinder::nudge (FieldEditor& editor, typename Kind::Value delta, typename Kind::Value lowest,
                         const typename Kind::Setter& setter, const typename Kind::Getter& getter)
{
    if (refreshing)
        return;

    auto index = findShownSegment (editor);

    if (index < 0)
    {
        // The field still shows a segment that is gone: the step belongs to the active one.
        index = appState.getActiveIndex();
        editor.getProperties().set (shownSegmentProperty,
                                    static_cast<juce::int64> (appState.getActiveSegment().instanceId));
    }

    // The base is what the field shows, typed or not yet committed, so that no click and no typed
    // digit is lost; the text is rewritten at once, so the next click starts from this one.
    const auto& segment = appState.getSegments()[static_cast<size_t> (index)];
    const auto base = readShownNumber<Kind> (editor.getText()).value_or (getter (segment));
    const auto value = std::max (lowest, addStep (base, delta));

    editShownSegment (editor, [&] (SegmentData& s) { setter (s, value); });
    showText (editor, Kind::show (getter (appState.getSegments()[static_cast<size_t> (index)])));
}

//==============================================================================
void FieldBinder::syncText (juce::TextEditor& editor, const juce::String& text)
{
    // The field being typed in keeps what the user typed until it loses the focus.
    if (editor.hasKeyboardFocus (true))
        return;

    editor.getProperties().set (shownSegmentProperty,
                                static_cast<juce::int64> (appState.getActiveSegment().instanceId));
    showText (editor, text);
}

void FieldBinder::showText (juce::TextEditor& editor, const juce::String& text)
{
    if (editor.getText() != text)
    {
        editor.setText (text, false);
        repaintWholeField (editor);
    }

    editor.getProperties().set (shownTextProperty, text);
}

void FieldBinder::repaintWholeField (juce::TextEditor& editor)
{
    // The framework invalidates only the text area of a field whose text changed, and a paint
    // clipped to that area can place the glyphs a pixel away from where a paint of the whole field
    // puts them; repainting the whole field keeps it exactly as a full paint of the screen draws it.
    editor.repaint();
}

// The framework delivers "focus lost" asynchronously, after the click that took the focus away
// has been handled; when that click made another segment active (a row of the segment list) or
// replaced every segment (Clear All), the commit must still land in the segment the user was
// typing into, or nowhere. Instance ids are never reused, so the id finds that segment again
// after others were added or removed, and never finds a segment made later.
int FieldBinder::findShownSegment (const juce::TextEditor& editor) const
{
    const auto* storedId = editor.getProperties().getVarPointer (shownSegmentProperty);

    if (storedId == nullptr)
        return appState.getActiveIndex();

    const auto id = static_cast<std::int64_t> (static_cast<juce::int64> (*storedId));

    // Nearly always the field shows the active segment; only a click elsewhere can make it another.
    if (appState.getActiveSegment().instanceId == id)
        return juce::jlimit (0, static_cast<int> (appState.getSegments().size()) - 1,
                             appState.getActiveIndex());

    const auto& segments = appState.getSegments();
    const auto found = std::find_if (segments.begin(), segments.end(),
                                     [id] (const SegmentData& segment) { return segment.instanceId == id; });
    return found == segments.end() ? -1 : static_cast<int> (std::distance (segments.begin(), found));
}

void FieldBinder::editShownSegment (const juce::TextEditor& editor, const AppState::SegmentEdit& edit)
{
    const auto index = findShownSegment (editor);

    if (index == appState.getActiveIndex())
        appState.updateActiveSegment (edit);
    else if (index >= 0)
        appState.updateSegment (index, edit);
}

} // namespace brevicue
