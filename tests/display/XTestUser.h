#pragma once

#include <juce_graphics/juce_graphics.h>

// Xlib's own declaration of its connection type, so that this header brings none of Xlib's macros along.
typedef struct _XDisplay Display;

namespace olvanto::test
{
/** The colour of a pixel XGetImage answers on a 24-bit TrueColor screen (the tests' Xvfb). */
juce::Colour colourOfScreenPixel (unsigned long pixel);

/** A user at the tests' X server, on a connection of its own (null display when none answers): the main
    button and the pointer moved through XTest, each sent at once. */
class XTestUser
{
public:
    XTestUser();
    ~XTestUser();

    void moveTo (juce::Point<int> screenPosition);
    void button (bool down);

    /** Moves to the point and presses and releases the main button there; returns once the server has them. */
    void click (juce::Point<int> screenPosition);

    Display* const display;

    JUCE_DECLARE_NON_COPYABLE (XTestUser)
};
} // namespace olvanto::test
