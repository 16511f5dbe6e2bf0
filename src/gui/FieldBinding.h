#pragma once

#include "AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brevicue
{

/** A one-line text field that takes typed or pasted text only as a whole: text holding a character
    that the field does not accept, or that would leave the field with text its rule refuses,
    changes nothing, not even a selection. Blanks around pasted text are left out. */
class FieldEditor : public juce::TextEditor
{
public:
    /** Whether the field may hold this whole text; unset means every text of accepted characters. */
    std::function<bool (const juce::String& wholeText)> acceptsText;

    void insertTextAtCaret (const juce::String& textToInsert) override;

    /** Whatever is behind the field already draws its background, so the field draws only its text
        and outline over it. */
    void setBackgroundDrawnBehind (bool drawnBehind);
    bool isBackgroundDrawnBehind() const noexcept { return backgroundDrawnBehind; }

    void paint (juce::Graphics& g) override;

private:
    bool backgroundDrawnBehind = false;
};

/** Ties the main screen's fields to the model: every keystroke reaches the model leniently, Return
    or leaving the field commits and rewrites the field in its canonical form, the refresh writes
    every field but the one being typed in, and the stepper arrows nudge a field's value.

    A field remembers the segment whose value it shows and the text it was last given. A commit
    goes to that segment, wherever it now lies in the list, and to no segment made after the text
    was typed; and a field left with the text it was given changes nothing. */
class FieldBinder
{
public:
    using TimecodeSetter = std::function<void (SegmentData&, const juce::String&)>;
    using DecimalSetter = std::function<void (SegmentData&, double)>;
    using DecimalGetter = std::function<double (const SegmentData&)>;
    using IntegerSetter = std::function<void (SegmentData&, int)>;
    using IntegerGetter = std::function<int (const SegmentData&)>;

    /** `isRefreshing` is the screen's guard: while it is true no handler writes to the model.
        `refreshScreen` rewrites the screen from the model at once. */
    FieldBinder (AppState& state, const bool& isRefreshing, std::function<void()> refreshScreen);

    void bindTimecode (FieldEditor& editor, TimecodeSetter setter);
    void bindDecimal (FieldEditor& editor, DecimalSetter setter, DecimalGetter getter);
    void bindInteger (FieldEditor& editor, IntegerSetter setter);

    void commitTimecode (FieldEditor& editor, const TimecodeSetter& setter);
    void commitDecimal (FieldEditor& editor, const DecimalSetter& setter, const DecimalGetter& getter);
    void commitInteger (FieldEditor& editor, const IntegerSetter& setter);

    /** Shows the active segment's value, unless the user is typing in the field. */
    void syncText (juce::TextEditor& editor, const juce::String& text);

    /** One step from the value the field shows (the model's when it shows none), at least
        `lowest`; stored at once and shown at once, focused or not. */
    void nudgeDecimal (FieldEditor& editor, double delta, double lowest, const DecimalSetter& setter,
                       const DecimalGetter& getter);
    void nudgeInteger (FieldEditor& editor, int delta, int lowest, const IntegerSetter& setter,
                       const IntegerGetter& getter);

    /** Index of the segment whose value the field shows; -1 when that segment is gone. */
    int findShownSegment (const juce::TextEditor& editor) const;

private:
    template <typename Kind>
    void bind (FieldEditor& editor, typename Kind::Setter setter, typename Kind::Getter getter);

    template <typename Kind>
    void commit (FieldEditor& editor, const typename Kind::Setter& setter,
                 const typename Kind::Getter& getter);

    template <typename Kind>
    void nudge (FieldEditor& editor, typename Kind::Value delta, typename Kind::Value lowest,
                const typename Kind::Setter& setter, const typename Kind::Getter& getter);

    void editShownSegment (const juce::TextEditor& editor, const AppState::SegmentEdit& edit);
    void showText (juce::TextEditor& editor, const juce::String& text);
    static void repaintWholeField (juce::TextEditor& editor);

    AppState& appState;
    const bool& refreshing;
    std::function<void()> refreshScreen;
};

} // namespace brevicue
