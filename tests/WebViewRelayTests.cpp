// The parameter relays and their attachments, driven with the messages the page module sends (as
// JSON) and watched through what the page receives and what a host hears from the processor.
#include "platform/webview/WebComboBoxParameterAttachment.h"
#include "platform/webview/WebComboBoxRelay.h"
#include "platform/webview/WebSliderParameterAttachment.h"
#include "platform/webview/WebSliderRelay.h"
#include "platform/webview/WebToggleButtonParameterAttachment.h"
#include "platform/webview/WebToggleButtonRelay.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RelayFixtureProcessor.h"
#include "tests/support/RelayHostLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace vorn::webview;

/** One relay's page: the web view's side of the options the relay built. It records the events as
    the transport would send them (JSON text) and sends the page module's messages to the relay. */
class PageLink : public EventEmitter
{
public:
    // Members are initialised before the body runs, so "received" can already record whatever a
    // relay emits while it is being told of the page.
    explicit PageLink (OptionsBuilder& relay) : options (Options().withOptionsFrom (relay))
    {
        for (auto* listener : options.getLifetimeListeners())
            listener->webViewConstructed (*this);
    }

    // Tells the relay that the page is gone, so it does not go on emitting to a destroyed object.
    ~PageLink() override { close(); }

    /** The web view going away. */
    void close()
    {
        // The flag is cleared before the listeners are called, so a test may call close() itself
        // and the destructor then notifies nobody a second time.
        if (std::exchange (open, false))
            for (auto* listener : options.getLifetimeListeners())
                listener->webViewDestructed (*this);
    }

    void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& object) override
    {
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        const auto json = juce::JSON::toString (object, true);
        // What the page's JSON.parse would make of it: text the transport can carry as it is.
        EXPECT_TRUE (juce::JSON::parse (json).isObject()) << json;
        // Stores the parsed text and not the original object, so the tests see the value types
        // that survive the trip through JSON.
        received.push_back ({ eventId.toString(), juce::JSON::parse (json) });
    }

    /** A message of the page module, as JSON text or as a value the text could not carry. */
    void send (const juce::var& payload)
    {
        // Calls the listeners without looking at their event ids. That is enough because the
        // options come from one relay, which registers a single listener.
        for (const auto& registration : options.getEventListeners())
            registration.listener (payload);
    }
    // String literals pick this overload; without it they would convert to a juce::var holding the
    // text itself and not the object it describes.
    void send (const char* json) { send (juce::JSON::parse (juce::String (json))); }

    /** The event types received since the last call, e.g. "valueChanged 0.25". */
    std::vector<juce::String> takeEvents()
    {
        // Empties the record, so lastProperties() and direct reads of "received" have to come
        // before this call. Tests also use it to discard the first pair of events an attachment
        // sends.
        std::vector<juce::String> summary;
        for (const auto& [eventId, object] : received)
        {
            const auto type = object["eventType"].toString();
            summary.push_back (type == "valueChanged" ? type + " " + juce::JSON::toString (object["value"]) : type);
        }
        received.clear();
        return summary;
    }

    /** The last "propertiesChanged" object received. */
    juce::var lastProperties() const
    {
        // Searches from the newest event backwards; with no such event the result is a void var,
        // whose properties read as void too.
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->object["eventType"] == "propertiesChanged")
                return it->object;
        return {};
    }

    struct Received
    {
        juce::String eventId;
        juce::var object;
    };

    Options options;
    std::vector<Received> received;
    // Once an event arrives off the message thread this stays false, so one check at the end
    // covers the whole test.
    bool onMessageThread = true;

private:
    bool open = true;
};

using Events = std::vector<juce::String>;

class WebViewRelayTest : public ::testing::Test
{
protected:
    WebViewRelayTest() { processor.addListener (&host); }
    // The body runs before the members are destroyed. "host" is declared after "processor" and
    // goes first, so the processor must have let go of it by then.
    ~WebViewRelayTest() override { processor.removeListener (&host); }

    /** Waits on the message thread, for at most two seconds, until `done` holds. */
    template <typename Condition>
    static bool pumpUntil (Condition done)
    {
        // The condition is tested before each 10 ms of pumping, so one that already holds costs no
        // time. It is evaluated again for the result and must therefore be free of side effects.
        for (int i = 0; i < 200 && ! done(); ++i)
            pumpMessagesFor (10);
        return done();
    }

    // Attachments are locals of the tests, so they are destroyed before the processor and relays
    // they refer to.
    RelayFixtureProcessor processor;
    RelayHostLog host;

    WebSliderRelay levelRelay { "level" };
    WebToggleButtonRelay holdRelay { "hold" };
    WebComboBoxRelay modeRelay { "mode" };
};
} // namespace

TEST_F (WebViewRelayTest, EachRelayRegistersItsListenerUnderItsEventIdAndKeepsEarlierRegistrations)
{
    struct Case
    {
        OptionsBuilder& relay;
        const char* eventId;
    };
    // A second slider relay with another name shows that the id is the kind's prefix followed by
    // the relay's name.
    WebSliderRelay named { "minnote" };
    for (const auto& [relay, eventId] :
         { Case { levelRelay, "__juce__sliderlevel" }, Case { holdRelay, "__juce__togglehold" },
           Case { modeRelay, "__juce__comboBoxmode" }, Case { named, "__juce__sliderminnote" } })
    {
        // The function registered beforehand must still be there afterwards: withOptionsFrom adds
        // to the options and does not replace them.
        const auto before = Options().withNativeFunction ("ping", [] (auto&, auto complete) { complete ({}); });
        const auto options = before.withOptionsFrom (relay);

        ASSERT_EQ (options.getEventListeners().size(), 1u) << eventId;
        EXPECT_EQ (options.getEventListeners()[0].eventId.toString(), eventId);
        ASSERT_EQ (options.getLifetimeListeners().size(), 1u) << eventId;
        EXPECT_EQ (options.getNativeFunctions().size(), 1u) << eventId;
    }
}

TEST_F (WebViewRelayTest, AttachmentsGiveTheRelayTheParametersPropertiesAndCurrentValueAtOnce)
{
    // Set before any attachment exists and away from the defaults, so the values seen below can
    // only come from the attachments reading the parameters when they are made.
    processor.level->setValueNotifyingHost (processor.level->convertTo0to1 (49.0f));
    processor.hold->setValueNotifyingHost (1.0f);
    processor.mode->setValueNotifyingHost (processor.mode->convertTo0to1 (2.0f));

    // The pages are open before the attachments are made, so both events arrive without a request
    // from the page.
    PageLink levelPage (levelRelay), holdPage (holdRelay), modePage (modeRelay);
    WebSliderParameterAttachment levelAttachment (*processor.level, levelRelay);
    WebToggleButtonParameterAttachment holdAttachment (*processor.hold, holdRelay);
    WebComboBoxParameterAttachment modeAttachment (*processor.mode, modeRelay);

    // Read ahead of takeEvents(), which clears the record.
    const auto slider = levelPage.lastProperties();
    EXPECT_EQ ((double) slider["start"], 0.0);
    EXPECT_EQ ((double) slider["end"], 100.0);
    EXPECT_EQ ((double) slider["skew"], 0.5);
    EXPECT_EQ ((double) slider["interval"], 0.5);
    EXPECT_EQ (slider["name"].toString(), "Level");
    EXPECT_EQ (slider["label"].toString(), "%");
    EXPECT_EQ ((int) slider["parameterIndex"], 0);
    // The properties come first, so the page knows the range by the time it gets a value in that
    // range.
    EXPECT_EQ (levelPage.takeEvents(), (Events { "propertiesChanged", "valueChanged 49.0" }));

    const auto toggle = holdPage.lastProperties();
    EXPECT_EQ (toggle["name"].toString(), "Hold");
    EXPECT_EQ ((int) toggle["parameterIndex"], 1);
    EXPECT_EQ (holdPage.takeEvents(), (Events { "propertiesChanged", "valueChanged true" }));

    const auto combo = modePage.lastProperties();
    EXPECT_EQ (combo["name"].toString(), "Mode");
    EXPECT_EQ ((int) combo["parameterIndex"], 2);
    EXPECT_EQ (juce::JSON::toString (combo["choices"], true), R"(["Off", "Low", "Mid", "High"])");
    // Choice 2 of 4 is 2 / 3 as the page module reads it.
    ASSERT_EQ (modePage.received.size(), 2u);
    // Index 1 is the value, after the properties at index 0. The choices are spread evenly from 0
    // to 1, so choice i of n is i / (n - 1).
    EXPECT_FLOAT_EQ ((float) modePage.received[1].object["value"], 2.0f / 3.0f);
}

TEST_F (WebViewRelayTest, RequestInitialUpdateAnswersPropertiesThenValueForEachKind)
{
    WebSliderParameterAttachment levelAttachment (*processor.level, levelRelay);
    WebToggleButtonParameterAttachment holdAttachment (*processor.hold, holdRelay);
    WebComboBoxParameterAttachment modeAttachment (*processor.mode, modeRelay);

    // The page opens after the attachments exist and asks, as every state of the page module does.
    struct Case
    {
        OptionsBuilder& relay;
        Events expected;
    };
    // These are the fixture's default values. The long fraction is choice 1 of 4, 1 / 3 held as a
    // float and printed as a double.
    for (auto& [relay, expected] : { Case { levelRelay, { "propertiesChanged", "valueChanged 25.0" } },
                                     Case { holdRelay, { "propertiesChanged", "valueChanged false" } },
                                     Case { modeRelay, { "propertiesChanged", "valueChanged 0.3333333432674408" } } })
    {
        PageLink page (relay);
        page.send (R"({"eventType":"requestInitialUpdate"})");
        // Exactly one pair is expected, so opening the page and its request together must not
        // produce two.
        EXPECT_EQ (page.takeEvents(), expected);
    }
}

TEST_F (WebViewRelayTest, SliderValuesFromThePageReachTheHostAsOneGestureEachOrOneDrag)
{
    PageLink page (levelRelay);
    WebSliderParameterAttachment attachment (*processor.level, levelRelay);
    page.takeEvents();

    // Scaled values as the page module sends them: the parameter's own units.
    page.send (R"({"eventType":"valueChanged","value":64})");
    EXPECT_FLOAT_EQ (processor.level->get(), 64.0f);
    // The log shows the parameter index and the normalised value. With a skew of 0.5 on 0 to 100
    // that is the square root of the proportion: 64 gives sqrt (0.64) = 0.8. Outside a drag the
    // single value gets its own begin and end.
    EXPECT_EQ (host.lines, (std::vector<juce::String> { "begin 0", "0=0.8000", "end 0" }));

    host.lines.clear();
    // From here to the drag's end the values share the gesture opened by this message; a begin and
    // end for each would split one drag into several edits for the host.
    page.send (R"({"eventType":"sliderDragStarted"})");
    page.send (R"({"eventType":"valueChanged","value":36})");
    page.send (R"({"eventType":"valueChanged","value":16})");
    page.send (R"({"eventType":"sliderDragEnded"})");
    EXPECT_FLOAT_EQ (processor.level->get(), 16.0f);
    // sqrt (0.36) = 0.6 and sqrt (0.16) = 0.4.
    EXPECT_EQ (host.lines, (std::vector<juce::String> { "begin 0", "0=0.6000", "0=0.4000", "end 0" }));

    // The values the page sent are the parameter's: nothing goes back.
    EXPECT_TRUE (page.takeEvents().empty());
}

TEST_F (WebViewRelayTest, ThePageIsToldTheValueTheParameterTookWhenItSnapsOrLimitsIt)
{
    PageLink page (levelRelay);
    WebSliderParameterAttachment attachment (*processor.level, levelRelay);
    page.takeEvents();

    // The interval is 0.5: 10.2 / 0.5 = 20.4 rounds to 20 steps, which is 10.0. The page still
    // shows 10.2, so it has to be told.
    page.send (R"({"eventType":"valueChanged","value":10.2})");
    EXPECT_FLOAT_EQ (processor.level->get(), 10.0f);
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 10.0" }));

    // Beyond the end of the range the parameter stops at 100, and again the page holds a different
    // value from the parameter.
    page.send (R"({"eventType":"valueChanged","value":1000})");
    EXPECT_FLOAT_EQ (processor.level->get(), 100.0f);
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 100.0" }));
}

TEST_F (WebViewRelayTest, ToggleAndComboBoxChangesFromThePageReachTheHostAsOneGestureEach)
{
    PageLink holdPage (holdRelay), modePage (modeRelay);
    WebToggleButtonParameterAttachment holdAttachment (*processor.hold, holdRelay);
    WebComboBoxParameterAttachment modeAttachment (*processor.mode, modeRelay);
    holdPage.takeEvents();
    modePage.takeEvents();

    holdPage.send (R"({"eventType":"valueChanged","value":true})");
    // The toggle takes a JSON boolean, while the combo box takes a number from 0 to 1.
    EXPECT_TRUE (processor.hold->get());
    // Choice 3 of 4, as the page module's setChoiceIndex (3) sends it.
    modePage.send (R"({"eventType":"valueChanged","value":1})");
    EXPECT_EQ (processor.mode->getIndex(), 3);
    EXPECT_EQ (host.lines,
               (std::vector<juce::String> { "begin 1", "1=1.0000", "end 1", "begin 2", "2=1.0000", "end 2" }));
    // Both parameters took exactly what was sent, so an answer would be a needless echo.
    EXPECT_TRUE (holdPage.takeEvents().empty());
    EXPECT_TRUE (modePage.takeEvents().empty());

    // A value between two choices takes the nearest, and the page hears which.
    modePage.send (R"({"eventType":"valueChanged","value":0.4})");
    // 0.4 * 3 = 1.2, which rounds to choice 1; the answer is that choice's own position, 1 / 3,
    // and not the 0.4 sent.
    EXPECT_EQ (processor.mode->getIndex(), 1);
    ASSERT_EQ (modePage.received.size(), 1u);
    EXPECT_FLOAT_EQ ((float) modePage.received[0].object["value"], 1.0f / 3.0f);

    holdPage.send (R"({"eventType":"valueChanged","value":false})");
    EXPECT_FALSE (processor.hold->get());
}

TEST_F (WebViewRelayTest, ParameterChangesOnAnotherThreadReachThePageOnTheMessageThread)
{
    PageLink levelPage (levelRelay), holdPage (holdRelay), modePage (modeRelay);
    WebSliderParameterAttachment levelAttachment (*processor.level, levelRelay);
    WebToggleButtonParameterAttachment holdAttachment (*processor.hold, holdRelay);
    WebComboBoxParameterAttachment modeAttachment (*processor.mode, modeRelay);
    for (auto* page : { &levelPage, &holdPage, &modePage })
        page->takeEvents();

    std::thread other (
        [this]
        {
            // The skew undone: 0.3 squared is 0.09 of the range.
            processor.level->setValueNotifyingHost (0.3f); // 9 in the parameter's units
            processor.hold->setValueNotifyingHost (1.0f);
            processor.mode->setValueNotifyingHost (0.0f);
        });
    // The message thread is blocked here, so a parameter change that waited for it would never
    // return. Nothing is pumped until the join is over, so the updates must be held until then.
    other.join();

    // Waits for "mode" because the thread changed it last.
    ASSERT_TRUE (pumpUntil ([&] { return ! modePage.received.empty(); }));
    // A little more pumping gives a repeated or stray event the time to turn up and fail the exact
    // comparisons below.
    pumpMessagesFor (20);
    EXPECT_EQ (levelPage.takeEvents(), (Events { "valueChanged 9.0" }));
    EXPECT_EQ (holdPage.takeEvents(), (Events { "valueChanged true" }));
    EXPECT_EQ (modePage.takeEvents(), (Events { "valueChanged 0.0" }));
    for (auto* page : { &levelPage, &holdPage, &modePage })
        EXPECT_TRUE (page->onMessageThread);
}

TEST_F (WebViewRelayTest, ParameterChangesOnTheMessageThreadReachThePageAtOnce)
{
    PageLink page (levelRelay);
    WebSliderParameterAttachment attachment (*processor.level, levelRelay);
    page.takeEvents();

    processor.level->setValueNotifyingHost (1.0f);
    // No messages are pumped between the change and this check, so the event must be sent from
    // within the parameter's own callback.
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 100.0" }));
}

TEST_F (WebViewRelayTest, BadMessagesFromThePageChangeNothingAndAreNotAnswered)
{
    // The first events are deliberately left in the record: at the end each page must hold that
    // pair and nothing after it.
    PageLink levelPage (levelRelay), holdPage (holdRelay), modePage (modeRelay);
    WebSliderParameterAttachment levelAttachment (*processor.level, levelRelay);
    WebToggleButtonParameterAttachment holdAttachment (*processor.hold, holdRelay);
    WebComboBoxParameterAttachment modeAttachment (*processor.mode, modeRelay);
    host.lines.clear();

    // Builds the object directly because JSON has no notation for NaN or infinity, so these values
    // cannot be written as text.
    auto withValue = [] (juce::var value)
    {
        auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
        object->setProperty ("eventType", "valueChanged");
        object->setProperty ("value", value);
        return juce::var (object.get());
    };
    // NaN compares false with any number, so limiting a value to a range does not reliably catch
    // it; it needs a check of its own.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    const std::vector<juce::var> forEveryKind {
        juce::var(),                                           // nothing parsed
        juce::JSON::parse ("[1, 2]"),                          // not an object
        juce::JSON::parse ("\"valueChanged\""),                // a bare text
        juce::JSON::parse (R"({"value":1})"),                  // no event type
        juce::JSON::parse (R"({"eventType":7,"value":1})"),    // event type of the wrong type
        juce::JSON::parse (R"({"eventType":"valueChanged"})"), // no value
        juce::JSON::parse (R"({"eventType":"valueChanged","value":null})"),
        juce::JSON::parse (R"({"eventType":"valueChanged","value":"1"})"),
        juce::JSON::parse (R"({"eventType":"valueChanged","value":[1]})"),
        juce::JSON::parse (R"({"eventType":"valueChanged","value":{"v":1}})"),
        juce::JSON::parse (R"({"eventType":"sliderMoved","value":1})"), // unknown event type
        withValue (nan),
        withValue (infinity),
        withValue (-infinity),
    };
    // Every payload goes to all three kinds, including the event type that none of them knows.
    for (const auto& payload : forEveryKind)
        for (auto* page : { &levelPage, &holdPage, &modePage })
            page->send (payload);

    // Kinds that take a number refuse a boolean; the toggle refuses numbers.
    levelPage.send (R"({"eventType":"valueChanged","value":true})");
    // A juce::var holding true converts to the number 1, so without a check of its type this would
    // select the last choice.
    modePage.send (R"({"eventType":"valueChanged","value":true})");
    holdPage.send (R"({"eventType":"valueChanged","value":1})");
    // A drag end with no drag started.
    levelPage.send (R"({"eventType":"sliderDragEnded"})");

    // Not even an empty gesture may reach the host, which is what the unmatched drag end would
    // cause if it were passed on.
    EXPECT_TRUE (host.lines.empty());
    EXPECT_FLOAT_EQ (processor.level->get(), 25.0f);
    EXPECT_FALSE (processor.hold->get());
    // Choice 1 is the default, whose position is the 0.333 in the record below.
    EXPECT_EQ (processor.mode->getIndex(), 1);
    EXPECT_EQ (levelPage.takeEvents(), (Events { "propertiesChanged", "valueChanged 25.0" }));
    EXPECT_EQ (holdPage.takeEvents(), (Events { "propertiesChanged", "valueChanged false" }));
    EXPECT_EQ (modePage.takeEvents(), (Events { "propertiesChanged", "valueChanged 0.3333333432674408" }));
}

TEST_F (WebViewRelayTest, OutOfRangeComboBoxValuesTakeTheNearestEnd)
{
    PageLink page (modeRelay);
    WebComboBoxParameterAttachment attachment (*processor.mode, modeRelay);
    page.takeEvents();

    // 7 is limited to 1, the position of choice 3. Unlike NaN or infinity, a finite number out of
    // range is accepted and limited, and the page is told the position it got.
    page.send (R"({"eventType":"valueChanged","value":7})");
    EXPECT_EQ (processor.mode->getIndex(), 3);
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 1.0" }));

    page.send (R"({"eventType":"valueChanged","value":-2})");
    EXPECT_EQ (processor.mode->getIndex(), 0);
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 0.0" }));
}

TEST_F (WebViewRelayTest, AComboBoxOfOneChoiceStaysAtZero)
{
    // With one choice n - 1 is zero, so the usual i / (n - 1) cannot be used; position 0 stands
    // for the sole choice.
    WebComboBoxRelay relay ("only");
    PageLink page (relay);
    WebComboBoxParameterAttachment attachment (*processor.only, relay);
    EXPECT_EQ (juce::JSON::toString (page.lastProperties()["choices"], true), R"(["No models"])");
    EXPECT_EQ (page.takeEvents(), (Events { "propertiesChanged", "valueChanged 0.0" }));

    page.send (R"({"eventType":"valueChanged","value":1})");
    // The page believes it is at 1 and must be corrected although the parameter did not move.
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 0.0" }));
    // The log was never cleared in this test, so making the attachment must not write to the
    // parameter either.
    EXPECT_TRUE (host.lines.empty());
}

TEST_F (WebViewRelayTest, AnIntegerParameterThroughASliderGetsWholeSteps)
{
    WebSliderRelay relay ("note");
    PageLink page (relay);
    WebSliderParameterAttachment attachment (*processor.note, relay);
    const auto properties = page.lastProperties();
    EXPECT_EQ ((double) properties["start"], 0.0);
    EXPECT_EQ ((double) properties["end"], 127.0);
    EXPECT_EQ ((double) properties["interval"], 1.0);
    // Both ends count: 0 to 127 in steps of 1 makes 128 values.
    EXPECT_EQ ((int) properties["numSteps"], 128);
    EXPECT_EQ (page.takeEvents(), (Events { "propertiesChanged", "valueChanged 60.0" }));

    // 72.4 rounds to the whole step 72, and the page is told because that differs from what it
    // sent.
    page.send (R"({"eventType":"valueChanged","value":72.4})");
    EXPECT_EQ (processor.note->get(), 72);
    EXPECT_EQ (page.takeEvents(), (Events { "valueChanged 72.0" }));
}

TEST_F (WebViewRelayTest, EveryDragStartedGetsExactlyOneGestureEnd)
{
    {
        // The scope destroys the attachment at its end, leaving the relay free for the second
        // part, which makes a new one.
        PageLink page (levelRelay);
        WebSliderParameterAttachment attachment (*processor.level, levelRelay);

        page.send (R"({"eventType":"sliderDragStarted"})");
        page.send (R"({"eventType":"sliderDragStarted"})"); // a second start is the same drag
        page.send (R"({"eventType":"valueChanged","value":81})");
        page.send (R"({"eventType":"sliderDragEnded"})");
        page.send (R"({"eventType":"sliderDragEnded"})"); // and a second end ends nothing
        // One begin and one end for two of each message: sqrt (0.81) = 0.9 is the only value
        // between them.
        EXPECT_EQ (host.lines, (std::vector<juce::String> { "begin 0", "0=0.9000", "end 0" }));

        // The page goes away mid-drag (reload, editor closed): the drag ends with it.
        host.lines.clear();
        page.send (R"({"eventType":"sliderDragStarted"})");
        // The attachment is still alive here, so it is the relay that must pass the end of the
        // drag on to it. Without that the host would be left with an open gesture.
        page.close();
        EXPECT_EQ (host.lines, (std::vector<juce::String> { "begin 0", "end 0" }));
        // Were the state kept, the next page's first drag start would be taken for a repeat and
        // open no gesture.
        EXPECT_FALSE (levelRelay.isDragging());
    }
    {
        // The attachment goes mid-drag (editor closed before its web view tells the relay).
        host.lines.clear();
        PageLink page (levelRelay);
        // Held by pointer so that it can be destroyed while the page is still open, the reverse of
        // the order tested above.
        auto attachment = std::make_unique<WebSliderParameterAttachment> (*processor.level, levelRelay);
        page.send (R"({"eventType":"sliderDragStarted"})");
        attachment.reset();
        // The attachment closes the gesture it opened, since no drag end from the page can reach
        // the parameter through it any more.
        EXPECT_EQ (host.lines, (std::vector<juce::String> { "begin 0", "end 0" }));
    }
}

TEST_F (WebViewRelayTest, ARelayWithoutAPageKeepsItsStateForTheNextPage)
{
    // Made without a page, so the relay has nowhere to send the properties and value and has to
    // store them.
    WebSliderParameterAttachment attachment (*processor.level, levelRelay);
    processor.level->setValueNotifyingHost (processor.level->convertTo0to1 (4.0f));
    // The relay keeps the value in the parameter's units, 4, and not the normalised 0.2.
    EXPECT_FLOAT_EQ (levelRelay.getValue(), 4.0f);

    {
        PageLink first (levelRelay);
        first.send (R"({"eventType":"requestInitialUpdate"})");
        EXPECT_EQ (first.takeEvents(), (Events { "propertiesChanged", "valueChanged 4.0" }));
    }

    // A page that closed gets nothing more; the next one is answered in full.
    processor.level->setValueNotifyingHost (processor.level->convertTo0to1 (9.0f));
    // The change to 9 came while no page was open. This page must get the current value, not the 4
    // sent to the first one.
    PageLink second (levelRelay);
    second.send (R"({"eventType":"requestInitialUpdate"})");
    EXPECT_EQ (second.takeEvents(), (Events { "propertiesChanged", "valueChanged 9.0" }));
}

TEST (WebViewRelayProductTest, TheProductsParameterKindsBindThroughTheRelaysThePageUses)
{
    // The real processor takes the fixture's place, to show that the product's own parameters fit
    // the relay kinds.
    OlvantoAudioProcessor product;
    auto& parameters = product.parameters;

    // A choice of 128 notes shown as a slider, as the page's note range does.
    WebSliderRelay minnote ("minnote");
    PageLink minnotePage (minnote);
    // The slider attachment accepts a choice parameter and uses the choice's index as its unit,
    // which gives 0 to 127 in whole steps.
    WebSliderParameterAttachment minnoteAttachment (*parameters.getParameter ("minnote"), minnote);
    const auto range = minnotePage.lastProperties();
    EXPECT_EQ ((double) range["start"], 0.0);
    EXPECT_EQ ((double) range["end"], 127.0);
    EXPECT_EQ ((double) range["interval"], 1.0);
    EXPECT_EQ (minnotePage.takeEvents(), (Events { "propertiesChanged", "valueChanged 48.0" }));
    minnotePage.send (R"({"eventType":"valueChanged","value":60})");
    // 60 arrives as an index, not as a normalised value; that would have been limited to the last
    // choice.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (*parameters.getParameter ("minnote")).getIndex(), 60);

    // The model list names the catalog's models, or "No models" alone; either way the page gets a number.
    WebComboBoxRelay model ("model");
    PageLink modelPage (model);
    WebComboBoxParameterAttachment modelAttachment (*parameters.getParameter ("model"), model);
    const auto& modelChoices = dynamic_cast<juce::AudioParameterChoice&> (*parameters.getParameter ("model")).choices;
    // Compared with the parameter's own list, so the test holds however many models the catalog
    // has.
    EXPECT_EQ (model.getProperties().choices, modelChoices);
    // The first choice is at 0.0 whether it stands alone or heads a longer list, so this value
    // does not depend on the catalog.
    EXPECT_EQ (modelPage.takeEvents(), (Events { "propertiesChanged", "valueChanged 0.0" }));

    WebToggleButtonRelay keepbars ("keepbars");
    PageLink keepbarsPage (keepbars);
    WebToggleButtonParameterAttachment keepbarsAttachment (*parameters.getParameter ("keepbars"), keepbars);
    keepbarsPage.send (R"({"eventType":"valueChanged","value":true})");
    // getValue() is normalised from 0 to 1, and for a switch the upper half means on.
    EXPECT_GE (parameters.getParameter ("keepbars")->getValue(), 0.5f);
}
