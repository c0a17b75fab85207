#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** One element's name and attributes (values with their character references resolved), in document order. */
struct XmlTag
{
    juce::String name;
    std::vector<std::pair<juce::String, juce::String>> attributes;

    /** The value of the first attribute of that name, or nothing. */
    const juce::String* find (const juce::String& attributeName) const;
};

/** The deepest element nesting readShallowXml accepts. */
inline constexpr int maxShallowXmlDepth = 16;
/** The most attributes one element may have. */
inline constexpr int maxShallowXmlAttributes = 64;

/** Reads the root element of an XML document and the elements directly inside it, in order. Text, comments,
    CDATA sections, processing instructions (the XML declaration too) and elements further down are skipped.

    Made for saved states, which may come from anywhere: it works in one pass without recursion and refuses
    (answers false) text that is not well-formed as far as it reads, a document type declaration, entities
    other than the five predefined ones and character references, nesting deeper than maxShallowXmlDepth and
    elements with more than maxShallowXmlAttributes attributes. The framework's own XML reader recurses once
    per level and expands entities of a document type declaration, so that some such text exhausts the stack
    or never ends. utf8 must be valid UTF-8. Any thread. */
bool readShallowXml (const char* utf8, int length, XmlTag& root, std::vector<XmlTag>& children);
