// The player's open command as a desktop entry Exec value.
#include "key_file.h"
#include "open_command.h"

#include <gtest/gtest.h>

namespace {

// Two layers of escaping apply in turn: quoting for the Exec value, then the key file's own
// escapes, which double each backslash.
struct QuoteCase {
    const char* folder;
    const char* exec;       // the Exec value
    const char* stored;     // as written in the desktop entry file
};

TEST(OpenCommandTest, PathsAreQuotedSoThatTheyStayOneArgument)
{
    // For the folder /opt/a"b the quote gets one backslash in the Exec value and two in the file.
    // A percent sign is doubled, since it would otherwise begin a field code, but needs no quotes.
    // A trailing slash on the folder does not produce a second one.
    const QuoteCase cases[] = {
        {"/usr/bin", "/usr/bin/mp3 %f", "/usr/bin/mp3 %f"},
        {"/opt/my player/", "\"/opt/my player/mp3\" %f", "\"/opt/my player/mp3\" %f"},
        {"/opt/a\"b", "\"/opt/a\\\"b/mp3\" %f", "\"/opt/a\\\\\"b/mp3\" %f"},
        {"/opt/$HOME;rm -rf", "\"/opt/\\$HOME;rm -rf/mp3\" %f", "\"/opt/\\\\$HOME;rm -rf/mp3\" %f"},
        {"/opt/`id`", "\"/opt/\\`id\\`/mp3\" %f", "\"/opt/\\\\`id\\\\`/mp3\" %f"},
        {"/opt/100%u", "/opt/100%%u/mp3 %f", "/opt/100%%u/mp3 %f"},
        {"/opt/back\\slash", "\"/opt/back\\\\slash/mp3\" %f", "\"/opt/back\\\\\\\\slash/mp3\" %f"},
        {"/opt/Müsik", "/opt/Müsik/mp3 %f", "/opt/Müsik/mp3 %f"},
    };
    for (const QuoteCase& c : cases) {
        const QString exec = playerOpenCommand(QString::fromUtf8(c.folder));
        EXPECT_EQ(exec, QString::fromUtf8(c.exec)) << c.folder;
        EXPECT_EQ(escapeString(exec), QString::fromUtf8(c.stored)) << c.folder;
        // Reading the entry back must give the same command.
        EXPECT_EQ(unescapeString(escapeString(exec)), exec) << c.folder;
    }
}

}  // namespace
