// Editing key files keeps every line it does not change.
#include "assoc_test_support.h"
#include "key_file.h"

#include <gtest/gtest.h>

namespace {

// Mixes CR LF and LF endings, a line without an equals sign, spaces around one, and a last line
// that is not valid UTF-8 and has no newline.
const QByteArray kList = "# my associations\r\n"
                         "[Default Applications]\n"
                         "text/plain=gedit.desktop\r\n"
                         "this line is broken\n"
                         "audio/mpeg = vlc.desktop;totem.desktop;\n"
                         "\n"
                         "[Added Associations]\n"
                         "image/png=x.desktop;\n"
                         "\xff\xfe garbage";

// Spaces around the equals sign do not belong to key or value, while the closing semicolon does. A
// key counts only in its own group, and parsing alone leaves the data unchanged.
TEST(KeyFileTest, ReadsEntriesOfTheirGroupOnly)
{
    const KeyFile file(kList);
    EXPECT_EQ(file.value("Default Applications", "audio/mpeg"), "vlc.desktop;totem.desktop;");
    EXPECT_EQ(file.value("Default Applications", "image/png"), std::nullopt);
    EXPECT_EQ(file.value("Added Associations", "image/png"), "x.desktop;");
    EXPECT_EQ(file.value("Nowhere", "text/plain"), std::nullopt);
    EXPECT_EQ(file.data(), kList);
}

TEST(KeyFileTest, ChangesTouchOnlyTheirLine)
{
    struct Case {
        const char* group;
        const char* key;
        const char* value;  // nullptr removes the key
        QByteArray expected;
    };
    // In order: a replaced line loses its spaces around the equals sign; a new key goes before the
    // group's closing blank line; a removed key takes its line ending along; a replaced line keeps
    // its CR LF; a missing group is appended. For the last, the first newline ends the unfinished
    // line and the second makes a blank one.
    const Case cases[] = {
        {"Default Applications", "audio/mpeg", "mp3file.desktop",
         QByteArray(kList).replace("audio/mpeg = vlc.desktop;totem.desktop;", "audio/mpeg=mp3file.desktop")},
        {"Default Applications", "audio/x-scpls", "mp3file.desktop",
         QByteArray(kList).replace("totem.desktop;\n\n", "totem.desktop;\naudio/x-scpls=mp3file.desktop\n\n")},
        {"Default Applications", "audio/mpeg", nullptr,
         QByteArray(kList).replace("audio/mpeg = vlc.desktop;totem.desktop;\n", "")},
        {"Default Applications", "text/plain", "kate.desktop",
         QByteArray(kList).replace("text/plain=gedit.desktop\r\n", "text/plain=kate.desktop\r\n")},
        {"Removed Associations", "audio/mpeg", "a.desktop",
         kList + "\n\n[Removed Associations]\naudio/mpeg=a.desktop\n"},
    };
    for (const Case& c : cases) {
        // Every case starts from the same list, so edits do not add up.
        KeyFile file(kList);
        if (c.value)
            file.setValue(c.group, c.key, c.value);
        else
            file.removeKey(c.group, c.key);
        EXPECT_EQ(file.data(), c.expected) << c.group << " " << c.key;
    }
}

// With nothing before it, the group starts at the first byte, without a separating blank line.
TEST(KeyFileTest, EmptyFileGainsTheGroup)
{
    KeyFile file;
    file.setValue("Default Applications", "audio/mpeg", "mp3file.desktop");
    EXPECT_EQ(file.data(), "[Default Applications]\naudio/mpeg=mp3file.desktop\n");
}

}  // namespace
