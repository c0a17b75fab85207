// Settings files: where each settings name keeps its file, reading one key, writing one key through a hidden
// temporary file, the layout of written files, and files from outside (huge, deeply nested, not UTF-8, not
// JSON) that must answer false without harm. Every test runs in a scratch home folder.
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/SettingsKeys.h"
#include "web/settings/Settings.h"
#include "web/settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace olvanto::test;

namespace
{
// Reads one key and folds the outcome into a single value, so that a test can compare presence and
// content with one EXPECT_EQ. A read that answers false becomes the text "not found"; a test must
// therefore not store that text as a value.
juce::var readBack (const juce::String& settingsName, const juce::String& key)
{
    // A marker no test stores: if loadSetting answered true without setting the value, "untouched"
    // would come back and the comparison would fail.
    juce::var value ("untouched");
    if (! vorn::web::loadSetting (settingsName, key, value))
        return juce::var ("not found");
    return value;
}

// Wraps inner in depth - 1 pairs of brackets, so that an inner "[]" makes exactly depth levels:
// nested (3, "[]") gives "[[[]]]". With a plain value as inner there is one level less.
juce::String nested (int depth, const juce::String& inner)
{
    return juce::String::repeatedString ("[", depth - 1) + inner + juce::String::repeatedString ("]", depth - 1);
}

// GoogleTest builds a new fixture for each test, so each starts with its own home and no file
// carries over from one test to the next. makerFile is where the empty settings name keeps its
// keys, productFile where the name "Olvanto" does.
class Settings : public ::testing::Test
{
protected:
    juce::File makerFile() const { return home.makerFolder().getChildFile (".settings"); }
    juce::File productFile() const { return home.makerFolder().getChildFile ("Olvanto/.settings"); }

    // Puts bytes in place without going through saveSetting, creating the parent folder first
    // because a fresh home has none. A failed ASSERT leaves only this helper; the calling test
    // runs on with the failure recorded.
    void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes) const
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Writes the UTF-8 bytes just as they are. File::replaceWithText would by default turn line
    // ends into CR LF, while the size cases need files of an exact length.
    void writeRaw (const juce::File& file, const juce::String& text) const
    {
        writeRaw (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    ScratchHome home;
};
} // namespace

TEST_F (Settings, EachNameKeepsItsFileInTheMakerFolderOrItsChild)
{
    // These must come before the first write: they show that the path is worked out without the
    // folder being there.
    EXPECT_EQ (vorn::web::getSettingsFolder ({}), home.makerFolder());
    EXPECT_EQ (vorn::web::getSettingsFolder ("Olvanto"), home.makerFolder().getChildFile ("Olvanto"));
    EXPECT_FALSE (home.makerFolder().exists()) << "asking for a folder creates nothing";

    // Nothing of the maker folder exists yet: the first write creates it and its parents.
    ASSERT_TRUE (vorn::web::saveSetting ({}, "theme", "dark"));
    ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", "expandedView", true));
    EXPECT_EQ (keysOf (makerFile()), juce::StringArray ("theme"));
    EXPECT_EQ (keysOf (productFile()), juce::StringArray ("expandedView"));

    EXPECT_EQ (readBack ({}, "theme"), juce::var ("dark"));
    // The two files are separate: a key saved under "Olvanto" is not found under the empty name,
    // and there is no falling back from one to the other.
    EXPECT_EQ (readBack ({}, "expandedView"), juce::var ("not found"));
    EXPECT_EQ (readBack ("Olvanto", "expandedView"), juce::var (true));
}

TEST_F (Settings, WritingReplacesAKeyAndKeepsTheOthersInTheirOrder)
{
    for (const auto* key : { "first", "second", "third" })
        ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", key, key));
    // The new value also changes type, from text to integer. The key must keep its middle place,
    // which removing and appending it would lose.
    ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", "second", 2));

    EXPECT_EQ (keysOf (productFile()), juce::StringArray ("first", "second", "third"));
    EXPECT_EQ (readBack ("Olvanto", "second"), juce::var (2));
    EXPECT_EQ (readBack ("Olvanto", "third"), juce::var ("third"));
}

TEST_F (Settings, ValuesComeBackWithTheirTypesAndKeysAreCaseSensitive)
{
    ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", "liveFold", true));
    ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", "asText", "true"));

    // The types are asked for separately because juce::var's == converts between types: the
    // integer 1 equals the text "1", so EXPECT_EQ alone would not notice a value that came back as
    // another type.
    EXPECT_TRUE (readBack ("Olvanto", "liveFold").isBool());
    EXPECT_TRUE (readBack ("Olvanto", "asText").isString());
    EXPECT_EQ (readBack ("Olvanto", "asText"), juce::var ("true"));
    EXPECT_EQ (readBack ("Olvanto", "livefold"), juce::var ("not found"));
    EXPECT_EQ (readBack ("Olvanto", "LiveFold"), juce::var ("not found"));
}

TEST_F (Settings, CharactersBeyondTheBasicPlaneComeBackAsTheyWere)
{
    // The writer escapes them as pairs of surrogates, which the parser alone would read as two lone characters.
    const auto name = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5 Night.css");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", name));
    // U+1F3B5 less 0x10000 is 0xF3B5; its upper ten bits, 0x3C, give D83C and its lower ten,
    // 0x3B5, give DFB5. Case is ignored since either spelling of the hex digits is valid JSON.
    EXPECT_TRUE (makerFile().loadFileAsString().containsIgnoreCase ("\\ud83c\\udfb5"));
    EXPECT_EQ (readBack ({}, "themeFile"), juce::var (name));

    // Each text is unescaped twice, by C++ and then by the JSON reader. In the third case the file
    // holds two backslashes before ud83c, which is an escaped backslash followed by plain letters,
    // so the low surrogate after it has no partner and must not be joined to anything. The
    // single-quoted case covers the other quote the parser accepts.
    const struct
    {
        const char* text;
        const char* value;
    } cases[] = {
        { "{\"a\": \"\\uD83C\\uDFB5!\"}", "\xf0\x9f\x8e\xb5!" },    { "{\"a\": '\\ud83c\\udfb5'}", "\xf0\x9f\x8e\xb5" },
        { "{\"a\": \"\\\\ud83c\\udfb5\"}", "\\ud83c\xed\xbe\xb5" }, // an escaped backslash, then a lone escape
        { "{\"a\": \"\\u00e9\\ud83c\"}", "\xc3\xa9\xed\xa0\xbc" },  // a lone high surrogate stays one
        { "{\"\\ud83c\\udfb5\": 1, \"a\": \"key\"}", "key" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (productFile().replaceWithText (c.text));
        EXPECT_EQ (readBack ("Olvanto", "a"), juce::var (juce::String::fromUTF8 (c.value))) << c.text;
    }
    // Relies on the file left by the last case above, whose key is itself a pair of escapes: keys
    // must be joined into one character just as values are. Reordering the cases breaks this line.
    EXPECT_EQ (readBack ("Olvanto", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5")), juce::var (1));
}

TEST_F (Settings, WrittenFilesAreUtf8WithoutByteOrderMarkWithCrLfLineEnds)
{
    const auto accented = juce::String::fromUTF8 ("Nacht \xc3\xa9t\xc3\xa9.css");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Night.css"));
    ASSERT_TRUE (vorn::web::saveSetting ({}, "theme", "light"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (makerFile().loadFileAsData (bytes));
    // Compares the whole file, so indentation, the blank after each colon, key order and the lack
    // of a final line end are all fixed here.
    EXPECT_EQ (bytes.toString(), "{\r\n  \"themeFile\": \"Night.css\",\r\n  \"theme\": \"light\"\r\n}");

    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", accented));
    ASSERT_TRUE (makerFile().loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 3u);
    EXPECT_FALSE (juce::CharPointer_UTF8::isByteOrderMark (bytes.getData()));
    EXPECT_TRUE (
        juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
    EXPECT_EQ (readBack ({}, "themeFile"), juce::var (accented));

    // Only the settings file is left in the folder: the temporary file was renamed over it.
    EXPECT_EQ (home.makerFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (Settings, FilesThatAreNotASettingsObjectReadAsNothingAndOnlyThoseTheParserReadAreReplaced)
{
    // What the next write does with the file: adds its key, replaces what the parser found to hold no keys, or
    // keeps what was refused unparsed (it may hold keys) and answers false.
    enum class Write
    {
        adds,
        replaces,
        keeps
    };
    // Lengths are given by hand because some contents hold NUL bytes, where a C string would end.
    // The invalid forms each break a different UTF-8 rule: e0 9d 84 spells U+0744, which fits in
    // two bytes; ed a0 80 spells the surrogate U+D800; f4 90 80 80 spells 0x110000, one past the
    // last code point; e2 82 lacks its third byte.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool readable;
        Write write;
    } cases[] = {
        { "an object", juce::MemoryBlock ("{\"a\": 1}", 8), true, Write::adds },
        { "an object after a byte-order mark", juce::MemoryBlock ("\xef\xbb\xbf{\"a\":1}", 10), true, Write::adds },
        { "an array", juce::MemoryBlock ("[{\"a\": 1}]", 10), false, Write::replaces },
        { "a string at the top", juce::MemoryBlock ("\"a\"", 3), false, Write::replaces },
        { "an empty file", juce::MemoryBlock(), false, Write::replaces },
        { "text that is not JSON", juce::MemoryBlock ("a = 1", 5), false, Write::replaces },
        { "an unterminated object", juce::MemoryBlock ("{\"a\": 1", 7), false, Write::replaces },
        { "an empty key", juce::MemoryBlock ("{\"\": 1, \"a\": 1}", 15), false, Write::replaces },
        { "bytes that are not UTF-8", juce::MemoryBlock ("{\"a\": \"\xc3\x28\"}", 11), false, Write::keeps },
        { "an overlong form", juce::MemoryBlock ("{\"a\": 1, \"b\": \"\xe0\x9d\x84\"}", 20), false, Write::keeps },
        { "a surrogate", juce::MemoryBlock ("{\"a\": 1, \"b\": \"\xed\xa0\x80\"}", 20), false, Write::keeps },
        { "a code point past U+10FFFF", juce::MemoryBlock ("{\"a\": 1, \"b\": \"\xf4\x90\x80\x80\"}", 21), false,
          Write::keeps },
        { "a sequence cut short at the end", juce::MemoryBlock ("{\"a\": 1}\xe2\x82", 10), false, Write::keeps },
        { "four-byte and two-byte forms", juce::MemoryBlock ("{\"a\": 1, \"b\": \"\xf0\x9f\x8e\xb5\xc3\xa9\"}", 23),
          true, Write::adds },
        { "UTF-16 text", juce::MemoryBlock ("\xff\xfe{\0\"\0a\0\"\0:\0\x31\0}\0", 16), false, Write::keeps },
        { "a NUL after the object", juce::MemoryBlock ("{\"a\": 1}\0{", 10), false, Write::keeps },
    };

    for (const auto& c : cases)
    {
        writeRaw (productFile(), c.bytes);
        // The read has to come before the write below, which adds to or replaces the file in most
        // cases.
        EXPECT_EQ (readBack ("Olvanto", "a"), c.readable ? juce::var (1) : juce::var ("not found")) << c.what;

        EXPECT_EQ (vorn::web::saveSetting ("Olvanto", "b", 2), c.write != Write::keeps) << c.what;
        if (c.write == Write::keeps)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (productFile().loadFileAsData (after));
            // Byte for byte, so a refused write may not even normalise line ends or encoding.
            EXPECT_EQ (after, c.bytes) << c.what;
        }
        else
            EXPECT_EQ (keysOf (productFile()),
                       c.write == Write::adds ? juce::StringArray ("a", "b") : juce::StringArray ("b"))
                << c.what;
    }
}

TEST_F (Settings, HugeDeepOrOverflowingFilesAnswerFalseWithoutReachingTheParser)
{
    // Deep enough to overflow the stack of the framework's recursive parser if it ever saw it.
    const auto deep = nested (60000, "1");
    // The settings object is itself one level. A value of limit - 1 levels therefore reaches the
    // limit exactly, and one of limit levels exceeds it by one.
    const auto limit = vorn::web::maxSettingsNestingDepth;
    // Blanks after the object are valid JSON, so only the size decides. The object takes 8 bytes:
    // dropping 8 blanks gives exactly maxSettingsFileBytes, dropping 7 gives one byte more.
    const auto padding = juce::String::repeatedString (" ", (int) vorn::web::maxSettingsFileBytes);
    const struct
    {
        const char* what;
        juce::String text;
        bool readable;
    } cases[] = {
        { "nested as deep as allowed", "{\"a\": 1, \"b\": " + nested (limit - 1, "[]") + "}", true },
        { "nested one level deeper", "{\"a\": 1, \"b\": " + nested (limit, "[]") + "}", false },
        { "brackets inside strings do not count",
          "{\"a\": 1, \"b\": \"" + juce::String::repeatedString ("[{", 1000) + "\\\"[\", \"c\": '\\'{'}", true },
        { "sixty thousand levels", "{\"a\": 1, \"b\": " + deep + "}", false },
        { "as large as allowed", "{\"a\": 1}" + padding.dropLastCharacters (8), true },
        { "one byte larger", "{\"a\": 1}" + padding.dropLastCharacters (7), false },
        { "several megabytes", "{\"a\": 1}" + juce::String::repeatedString (padding, 64), false },
        // The parser adds up an integer's digits without checking for overflow.
        { "the largest integer of 64 bits", "{\"a\": 1, \"b\": -9223372036854775807}", true },
        { "one more", "{\"a\": 1, \"b\": 9223372036854775808}", false },
        { "long digit runs inside strings", "{\"a\": 1, \"b\": \"12345678901234567890123\"}", true },
        { "a minus sign and blanks before the digits", "{\"a\": 1, \"b\": - 5}", true },
        { "a minus sign before a letter", "{\"a\": 1, \"b\": -e0777777777777777}", false },
    };

    for (const auto& c : cases)
    {
        writeRaw (productFile(), c.text);
        // The key asked for is always the harmless first one. Not finding it shows that the whole
        // file was refused, not just the value that breaks a bound.
        EXPECT_EQ (readBack ("Olvanto", "a"), c.readable ? juce::var (1) : juce::var ("not found")) << c.what;
    }
}

TEST_F (Settings, NumbersAreReadUnlessTheirIntegerOrExponentDigitsCouldOverflow)
{
    // The parser adds up integer and exponent digits without an overflow check; fraction digits it passes over.
    const struct
    {
        const char* number;
        bool readable;
    } cases[] = {
        { "0.0001234567890123457", true }, // as the framework's own writer gives it
        { "-0.00001234567890123456789", true },
        { "0.1234567890123456789012345678901234567890", true },
        { "9223372036854775807.123456789012345678901", true },
        { "00000000000000000000000000001.5", true }, // leading zeros add nothing
        { "1.5e-300", true },
        { "1.25E+17", true },
        { "2e0000000000000000000000000003", true },
        { "1e2147483646", true },
        { "-0.5e-2147483646", true },
        { "9223372036854775808.5", false },
        { "-92233720368547758070e2", false },
        { "1e2147483647", false },
        { "0.5e-12345678901", false },
        { "1E+00002147483647", false },
    };

    for (const auto& c : cases)
    {
        // The number stands twice, once ended by a comma and once by a closing bracket, so that
        // both ways of finding its end are covered.
        const auto text = juce::String ("{\"a\": 1, \"b\": ") + c.number + ", \"c\": [" + c.number + "]}";
        writeRaw (productFile(), text);
        EXPECT_EQ (readBack ("Olvanto", "a"), c.readable ? juce::var (1) : juce::var ("not found")) << c.number;
        if (c.readable)
        {
            EXPECT_EQ ((double) readBack ("Olvanto", "b"), juce::String (c.number).getDoubleValue()) << c.number;
        }
    }
}

TEST_F (Settings, EveryNumberTheFrameworkWritesIsReadAsItsParserReadsIt)
{
    // The maker's other plug-ins write their own keys into the shared file; each must survive our writes.
    for (const double value : { 0.0001234567890123457, 1.0 / 3.0e4, 1.0e-5, 9.99e-4, 1.0 / 7.0, -2.5e-7, 1.0e300,
                                -1.0e-300, 123456789012345678.0, 9.0e18, 1.7976931348623157e308, 4.9e-324 })
    {
        auto object = juce::var (new juce::DynamicObject());
        object.getDynamicObject()->setProperty ("theme", "dark");
        object.getDynamicObject()->setProperty ("zoom", value);
        writeRaw (makerFile(), juce::JSON::toString (object));
        const auto text = juce::JSON::toString (object);
        EXPECT_EQ (readBack ({}, "theme"), juce::var ("dark")) << text;
        // Compared with what the parser makes of the written text, not with value itself, since
        // writing a double as decimal text may round its last digits.
        EXPECT_EQ ((double) readBack ({}, "zoom"), (double) juce::JSON::parse (text)["zoom"]) << text;
        // Saving rewrites the whole file from what was read. Had the number caused a refusal, this
        // would answer false; had the file been taken for empty, "theme" and "zoom" would be
        // missing from the keys below.
        ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Night.css")) << value;
        EXPECT_EQ (keysOf (makerFile()), juce::StringArray ("theme", "zoom", "themeFile")) << value;
    }
}

TEST_F (Settings, AFileRefusedUnreadIsKeptAndTheWriteRefused)
{
    const auto padding = juce::String::repeatedString (" ", (int) vorn::web::maxSettingsFileBytes);
    // Each text starts with a good "theme" key, which a write that treated the refused file as
    // empty would wipe out. 10000000000000000000 is 10 to the 19th, above the 64-bit maximum of
    // about 9.22 times 10 to the 18th.
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "an integer past 64 bits", "{\"theme\": \"dark\", \"big\": 10000000000000000000}" },
        { "an exponent past an int", "{\"theme\": \"dark\", \"tiny\": 1e-10000000000}" },
        { "nested too deep",
          "{\"theme\": \"dark\", \"deep\": " + nested (vorn::web::maxSettingsNestingDepth, "[]") + "}" },
        { "larger than the bound", "{\"theme\": \"dark\"}" + padding },
    };

    for (const auto& c : cases)
    {
        writeRaw (makerFile(), c.text);
        EXPECT_FALSE (vorn::web::saveSetting ({}, "themeFile", "Night.css")) << c.what;
        EXPECT_EQ (makerFile().loadFileAsString(), c.text) << c.what;
    }
}

TEST_F (Settings, AFolderInPlaceOfTheFileReadsAsNothingAndCannotBeWritten)
{
    // create() also makes missing parent folders, so ".settings" itself becomes a folder with a
    // file in it.
    ASSERT_TRUE (productFile().getChildFile ("inside").create());
    EXPECT_EQ (readBack ("Olvanto", "a"), juce::var ("not found"));
    EXPECT_FALSE (vorn::web::saveSetting ("Olvanto", "a", 1));
    EXPECT_TRUE (productFile().isDirectory());
}

TEST_F (Settings, ANamedPipeInPlaceOfTheFileIsNeverOpened)
{
    // Opening a pipe for reading blocks until something writes to it: the message thread would hang.
    ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (productFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readBack ("Olvanto", "a"), juce::var ("not found"));
    EXPECT_TRUE (vorn::web::saveSetting ("Olvanto", "a", 1)) << "the write replaces the pipe by a file";
    EXPECT_EQ (readBack ("Olvanto", "a"), juce::var (1));
}

TEST_F (Settings, WritesThatCouldNotBeReadBackAreRefusedAndTheFileIsKept)
{
    // A good file has to exist first, so that each refusal below can be seen to leave it
    // unchanged.
    ASSERT_TRUE (vorn::web::saveSetting ("Olvanto", "kept", true));
    const auto before = productFile().loadFileAsString();

    // The array alone is exactly at the limit; placing it in the settings object adds the level
    // that is too much. The framework's own parser, called directly here, does not apply that
    // limit.
    const auto tooDeep = juce::JSON::parse (nested (vorn::web::maxSettingsNestingDepth, "[]"));
    // Without an array here, the "deep" case would save some shallow value and no longer test
    // nesting.
    ASSERT_TRUE (tooDeep.isArray());
    // The large value alone has as many bytes as a whole file may have, so its key, quotes and
    // braces push the file over the bound.
    const struct
    {
        const char* what;
        juce::String key;
        juce::var value;
    } cases[] = {
        { "an empty key", {}, true },
        { "a value nested too deep", "deep", tooDeep },
        { "a value too large", "large", juce::String::repeatedString ("x", (int) vorn::web::maxSettingsFileBytes) },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (vorn::web::saveSetting ("Olvanto", c.key, c.value)) << c.what;
        EXPECT_EQ (productFile().loadFileAsString(), before) << c.what;
    }
    // An empty key is refused on reading as well as on writing.
    EXPECT_EQ (readBack ("Olvanto", {}), juce::var ("not found"));
}

TEST_F (Settings, AWriteThatCannotCreateTheFolderAnswersFalse)
{
    // A plain file where the product's folder should be.
    ASSERT_TRUE (home.makerFolder().createDirectory());
    ASSERT_TRUE (home.makerFolder().getChildFile ("Olvanto").replaceWithText ("not a folder"));
    EXPECT_FALSE (vorn::web::saveSetting ("Olvanto", "a", 1));
    EXPECT_EQ (readBack ("Olvanto", "a"), juce::var ("not found"));
}

TEST_F (Settings, ConcurrentWritersThroughTheMessageThreadNeverLeaveAHalfWrittenFile)
{
    // Two threads stand for two plug-in instances; each posts its writes to the message thread, while a third
    // thread reads the file's bytes as another process would. Values are long, so that a file caught half
    // written would show as one that does not parse or holds a shortened value.
    constexpr int writesPerWriter = 40;
    constexpr int valueLength = 12000;
    std::atomic<int> writesDone { 0 }, failedWrites { 0 }, wholeReads { 0 }, brokenReads { 0 };
    std::atomic<bool> writing { true };

    // Five digits and a semicolon make 6 characters, repeated 2000 times for 12000. Writer 1 in
    // round 39 gives "11039;" over and over. With fewer than 1000 rounds no two writes share a
    // text, so the final checks can tell which write came last.
    const auto valueOf = [] (int writer, int round)
    { return juce::String::repeatedString (juce::String (10000 + writer * 1000 + round) + ";", valueLength / 6); };

    std::thread reader (
        [&]
        {
            // One read more once the writes are done, so that a busy machine still sees the file at least once.
            for (bool last = false; ! last;)
            {
                // The flag is sampled before the file is read. A pass that finds it cleared thus
                // reads after the last write, and a failed read on that pass still ends the loop.
                last = ! writing.load();
                // A new block on each pass, because loadFileAsData appends to what the block
                // already holds.
                juce::MemoryBlock bytes;
                if (! productFile().loadFileAsData (bytes))
                    continue; // not written yet
                const auto settings = vorn::web::parseSettingsObject (bytes.getData(), bytes.getSize());
                // Whole means an object in which each value has its full length. A file with only
                // one writer's key counts as whole, since the other may not have written yet.
                bool whole = settings.getDynamicObject() != nullptr;
                if (auto* object = settings.getDynamicObject())
                    for (const auto& property : object->getProperties())
                        whole = whole && property.value.toString().length() >= valueLength;
                ++(whole ? wholeReads : brokenReads);
            }
        });

    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread (
            [&, w]
            {
                // The thread only posts; saveSetting itself runs on the message thread. Each save
                // reads the file, changes one key and writes it all back, so running them one
                // after another is what keeps one writer from dropping the other's key. w and
                // round are copied because they change or end before the callback runs, while the
                // counters and valueOf are taken by reference from the test.
                for (int round = 0; round < writesPerWriter; ++round)
                    juce::MessageManager::callAsync (
                        [&, w, round]
                        {
                            if (! vorn::web::saveSetting ("Olvanto", "writer" + juce::String (w), valueOf (w, round)))
                                ++failedWrites;
                            ++writesDone;
                        });
            });

    for (auto& writer : writers)
        writer.join();
    // Joining the writers first means all 80 callbacks are posted by now; they run here, as this
    // thread pumps the messages.
    pumpMessagesUntil ([&] { return writesDone.load() == 2 * writesPerWriter; }, 30'000);
    // Cleared only after the pumping and before the join: the reader loops until it sees this, so
    // joining first would never return.
    writing = false;
    reader.join();

    EXPECT_EQ (writesDone.load(), 2 * writesPerWriter);
    EXPECT_EQ (failedWrites.load(), 0);
    EXPECT_EQ (brokenReads.load(), 0);
    // Keeps the check on brokenReads from passing just because the reader never saw a file.
    EXPECT_GT (wholeReads.load(), 0);
    // Messages run in the order they were posted, so for each writer round 39 is the last. Both
    // keys being there also shows that neither writer's saves lost the other's.
    EXPECT_EQ (readBack ("Olvanto", "writer0"), juce::var (valueOf (0, writesPerWriter - 1)));
    EXPECT_EQ (readBack ("Olvanto", "writer1"), juce::var (valueOf (1, writesPerWriter - 1)));
}
