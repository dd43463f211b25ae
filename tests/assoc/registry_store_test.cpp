// The registry's key and value semantics on the key store file.
#include "assoc_test_support.h"
#include "error.h"
#include "file_registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The members are initialised in this order: path needs dir, and reg needs path. The store file
// does not exist at the start.
class RegistryStoreTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("store.json");
    FileRegistry reg{path};
};

// Returns the text of the PlayerError, or an empty string when the action throws nothing. Other
// exceptions pass through.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PlayerError& e) {
        return e.text();
    }
    return QString();
}

TEST_F(RegistryStoreTest, KeysOpenFromRootOrFromTheOpenKey)
{
    EXPECT_FALSE(reg.openKey("a\\b", false));
    // Creates both levels at once.
    ASSERT_TRUE(reg.openKey("a\\b", true));
    reg.writeString("", "deep");
    reg.closeKey();

    ASSERT_TRUE(reg.openKey("a", false));
    ASSERT_TRUE(reg.openKey("b", false)) << "relative to the open key a";
    EXPECT_EQ(reg.readString(""), "deep");
    // Only a\b exists, not b at the root, so the open fails and a\b stays the open key for the
    // next read.
    EXPECT_FALSE(reg.openKey("\\b", false)) << "a leading backslash starts at the root";
    EXPECT_EQ(reg.readString(""), "deep") << "a failed open keeps the open key";
    ASSERT_TRUE(reg.openKey("\\A\\B", false)) << "names compare without case";
    EXPECT_EQ(reg.readString(""), "deep");
    reg.closeKey();
}

TEST_F(RegistryStoreTest, MissingValuesReadEmptyAndBinaryValuesAreNotText)
{
    ASSERT_TRUE(reg.openKey("k", true));
    EXPECT_EQ(reg.readString(""), "");
    EXPECT_EQ(reg.readString("nothing"), "");
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    reg.writeBinaryData("EditFlags", QByteArray("\x00\x00\x01\x00", 4));
    // The message shows the name as the caller spelled it, not as it was stored.
    EXPECT_EQ(errorOf([&] { reg.readString("editflags"); }), "Ungültiger Datentyp für 'editflags'");
    reg.writeString("Name", "one");
    reg.writeString("NAME", "two");
    EXPECT_EQ(reg.readString("name"), "two") << "one value whatever the case";
    reg.closeKey();
    EXPECT_EQ(reg.readString("name"), "") << "nothing open reads as empty";
}

// Reading with no key open gives an empty string, but writing throws, so a lost write is noticed.
TEST_F(RegistryStoreTest, WritesWithoutAnOpenKeyFail)
{
    EXPECT_EQ(errorOf([&] { reg.writeString("", "x"); }), "Fehler beim Setzen der Daten für ''");
    EXPECT_EQ(errorOf([&] { reg.writeBinaryData("EditFlags", "x"); }),
              "Fehler beim Setzen der Daten für 'EditFlags'");
}

TEST_F(RegistryStoreTest, ReadOnlyKeyDoesNotOpenAndNothingIsCreatedBelowIt)
{
    // Only ro carries the mark, yet it also bars the way to sub, which exists, and to new, which
    // would have to be created.
    writeFile(path, R"({"keys": {"ro": {"readonly": true, "values": {"": {"type": "text", "data": "v"}},
                                        "keys": {"sub": {}}}}})");
    EXPECT_FALSE(reg.openKey("ro", false));
    EXPECT_FALSE(reg.openKey("ro", true));
    EXPECT_FALSE(reg.openKey("ro\\sub", false));
    EXPECT_FALSE(reg.openKey("ro\\new", true));
    EXPECT_FALSE(reg.deleteKey("ro"));
    // The refused deletion must not have changed the file either.
    EXPECT_TRUE(readFile(path).contains("\"sub\""));
}

TEST_F(RegistryStoreTest, DeleteKeyRemovesTheWholeTreeRelativeToTheOpenKey)
{
    // The leading backslash is needed because the key from the previous pass is still open;
    // without it the second path would land below the first.
    for (const char* key : {"c\\Shell\\open\\command", "c\\Other", "c\\Shell\\edit"})
        ASSERT_TRUE(reg.openKey(QString("\\") + key, true));
    ASSERT_TRUE(reg.openKey("\\c", false));
    reg.writeString("kept", "value");
    QStringList names = reg.getKeyNames();
    // Sorted so that the test does not depend on the order in which names are returned.
    names.sort();
    EXPECT_EQ(names, QStringList({"Other", "Shell"}));
    // Removes Shell with open, command and edit below it. The second call finds nothing and
    // returns false.
    EXPECT_TRUE(reg.deleteKey("shell"));
    EXPECT_FALSE(reg.deleteKey("shell"));
    EXPECT_EQ(reg.getKeyNames(), QStringList({"Other"}));
    EXPECT_EQ(reg.readString("kept"), "value") << "the key's own values stay";
    reg.closeKey();
    EXPECT_FALSE(reg.openKey("c\\Shell\\open", false));
}

TEST_F(RegistryStoreTest, BrokenFileReadsEmptyAndIsSetAsideBeforeTheFirstChange)
{
    // JSON cut off in the middle, as after an interrupted write.
    const QByteArray broken = "{\"keys\": {\".mp3\": ";
    writeFile(path, broken);
    EXPECT_FALSE(reg.openKey(".mp3", false));
    // Creating the key works as on an empty store, and the old bytes end up in the .broken file.
    ASSERT_TRUE(reg.openKey(".mp3", true));
    reg.writeString("", "mp3file");
    reg.closeKey();
    EXPECT_EQ(valueAt(reg, ".mp3"), "mp3file");
    EXPECT_EQ(readFile(path + ".broken"), broken);
}

TEST_F(RegistryStoreTest, MalformedEntriesDoNotCrash)
{
    // Each entry has the wrong shape in its own way: a is a number and does not open, the default
    // value 7 is not text, x has a type but no data and reads empty, and an array in place of keys
    // yields no names.
    writeFile(path, R"({"keys": {"a": 5, "b": {"values": {"": 7, "x": {"type": "text"}}, "keys": []}}})");
    EXPECT_FALSE(reg.openKey("a", false));
    ASSERT_TRUE(reg.openKey("b", false));
    EXPECT_EQ(errorOf([&] { reg.readString(""); }), "Ungültiger Datentyp für ''");
    EXPECT_EQ(reg.readString("x"), "");
    EXPECT_TRUE(reg.getKeyNames().isEmpty());
    reg.closeKey();
}

}  // namespace
