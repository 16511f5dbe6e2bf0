#pragma once

// What the keystroke bench tells the two windows it types into (Brevicue's main window and the
// bare editor window), parsed from the raw arguments, and the ready line both print once the
// field they type into holds the keyboard focus.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace brevicue::bench
{

/** The field typed into: END holds a timecode, TEMPO a decimal number. With the caret at the end,
    the bench's typing pattern (BackSpace, then a digit, over and over) keeps either valid and
    changes its value with every key but the first: the last frame digit or the last decimal. */
enum class TypedField
{
    end,
    tempo
};

struct KeystrokeWindowOptions
{
    TypedField field = TypedField::end;
    int segments = 1;
    float scale = 1.0f;
};

inline const char* fieldName (TypedField field)
{
    return field == TypedField::end ? "end" : "tempo";
}

/** Parses `--field end|tempo`, `--segments N` and `--scale 1|2`; on a bad argument prints why
    on stderr and returns nothing. */
inline std::optional<KeystrokeWindowOptions> parseKeystrokeWindowOptions (const juce::StringArray& arguments,
                                                                          bool acceptsSegments)
{
    KeystrokeWindowOptions options;

    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto& name = arguments[index];
        const auto isKnown =
            name == "--field" || name == "--scale" || (acceptsSegments && name == "--segments");

        if (! isKnown)
        {
            std::fprintf (stderr, "unknown argument: %s\n", name.toRawUTF8());
            return std::nullopt;
        }

        if (index + 1 >= arguments.size())
        {
            std::fprintf (stderr, "%s needs a value\n", name.toRawUTF8());
            return std::nullopt;
        }

        const auto value = arguments[++index];

        if (name == "--field" && (value == "end" || value == "tempo"))
            options.field = value == "end" ? TypedField::end : TypedField::tempo;
        else if (name == "--scale" && (value == "1" || value == "2"))
            options.scale = value.getFloatValue();
        else if (name == "--segments" && value.containsOnly ("0123456789") && value.getIntValue() >= 1 &&
                 value.length() <= 6)
            options.segments = value.getIntValue();
        else
        {
            std::fprintf (stderr, "bad value for %s: '%s'\n", name.toRawUTF8(), value.toRawUTF8());
            return std::nullopt;
        }
    }
    return options;
}

/** A point of `component` in the pixels of the top-level `window`'s X window, from its top-left
    corner: what the bench clicks, whatever the display scale. */
inline juce::Point<int> windowPixelOf (const juce::Component& window, const juce::Component& component,
                                       juce::Point<int> local)
{
    // The desktop scale (the global one unless the window sets its own) times the display's.
    const auto* peer = window.getPeer();
    const auto scale = window.getDesktopScaleFactor() *
                       static_cast<float> (peer != nullptr ? peer->getPlatformScaleFactor() : 1.0);
    return (window.getLocalPoint (&component, local).toFloat() * scale).roundToInt();
}

inline juce::Point<int> windowPixelOfCentre (const juce::Component& window, const juce::Component& component)
{
    return windowPixelOf (window, component, component.getLocalBounds().getCentre());
}

inline juce::String describePoint (juce::Point<int> point)
{
    return juce::String (point.x) + "," + juce::String (point.y);
}

/** A point just right of the field's text: a click there puts the caret at the end of the text. */
inline juce::Point<int> windowPixelAfterText (const juce::Component& window, const juce::TextEditor& field)
{
    const auto caret = field.getCaretRectangleForCharIndex (field.getTotalNumChars());
    return windowPixelOf (window, field, { caret.getRight() + 2, caret.getCentreY() });
}

/** Prints the ready line: `ready key=value ...`, where `extra` adds program-specific entries;
    sizes and positions are in the window's pixels. */
inline void printReadyLine (const KeystrokeWindowOptions& options, const juce::Component& window,
                            const juce::TextEditor& field, const juce::String& extra)
{
    const auto size = windowPixelOf (window, window, { window.getWidth(), window.getHeight() });
    const auto line = "ready field=" + juce::String (fieldName (options.field)) +
                      " segments=" + juce::String (options.segments) +
                      " scale=" + juce::String (options.scale) + " window=" + juce::String (size.x) + "x" +
                      juce::String (size.y) +
                      " type_at=" + describePoint (windowPixelAfterText (window, field)) + extra;
    std::printf ("%s\n", line.toRawUTF8());
    std::fflush (stdout);
}

/** Puts the keyboard focus into `field` once the window holds the X input focus (asking for it
    meanwhile); `onFocused` is called once the field has kept it for a few timer ticks. Gives up
    loudly after `timeoutMs`.

    The window's focus-in event may still be handled later (Xlib can hold it unread until the next
    event arrives) and then give the focus to the window itself: the bench therefore also clicks
    into the field, at the point the ready line names, as a user would before typing. */
class FocusWhenWindowIsFocused : private juce::Timer
{
public:
    FocusWhenWindowIsFocused (juce::Component& windowToUse, juce::TextEditor& fieldToFocus,
                              std::function<void()> onFocusedToCall, int timeoutMs = 10000)
        : window (windowToUse)
        , field (fieldToFocus)
        , onFocused (std::move (onFocusedToCall))
        , deadline (juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs))
    {
        startTimer (10);
    }

private:
    static constexpr int ticksToHold = 10;

    void timerCallback() override
    {
        if (auto* peer = window.getPeer(); peer != nullptr)
        {
            if (! peer->isFocused())
                peer->grabFocus();
            else if (! field.hasKeyboardFocus (false))
                field.grabKeyboardFocus();
        }

        heldTicks = field.hasKeyboardFocus (false) ? heldTicks + 1 : 0;

        if (heldTicks >= ticksToHold)
        {
            stopTimer();
            onFocused();
        }
        else if (juce::Time::getMillisecondCounter() > deadline)
        {
            stopTimer();
            std::fprintf (stderr, "the field never kept the keyboard focus%s\n",
                          field.isEnabled() ? "" : " (it is disabled)");
            juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue (1);
            juce::JUCEApplicationBase::quit();
        }
    }

    juce::Component& window;
    juce::TextEditor& field;
    std::function<void()> onFocused;
    juce::uint32 deadline;
    int heldTicks = 0;
};

} // namespace brevicue::bench
