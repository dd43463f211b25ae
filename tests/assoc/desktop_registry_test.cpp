// The tool on the freedesktop associations of a temporary home, checked with xdg-mime.
#include "assoc_form.h"
#include "assoc_test_support.h"
#include "child_process.h"
#include "desktop_registry.h"
#include "error.h"
#include "key_file.h"
#include "memo_lines.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// The file mixes what the tool must replace (audio/mpeg) with what it must leave alone: a comment,
// a line without an equals sign, a blank line and a second group. Tests derive their expected
// files from this text.
const QByteArray kUserList = "# kept as it is\n"
                             "[Default Applications]\n"
                             "text/plain=gedit.desktop\n"
                             "audio/mpeg=old.desktop\n"
                             "no equals sign here\n"
                             "\n"
                             "[Added Associations]\n"
                             "image/png=viewer.desktop;\n";

// Every test works in its own temporary home. The XDG variables are what joins the two sides: the
// tool gets its folders from them through dirs, and xdg-mime, which is passed only a MIME type,
// finds the same folders by them.
class DesktopRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // XDG_CURRENT_DESKTOP is set too because xdg-mime chooses its lookup by the desktop;
        // otherwise the answers would depend on the session that runs the tests.
        const QList<std::pair<const char*, QString>> vars{{"XDG_CONFIG_HOME", path("config")},
                                                          {"XDG_DATA_HOME", path("data")},
                                                          {"XDG_CONFIG_DIRS", path("etc")},
                                                          {"XDG_DATA_DIRS", path("share")},
                                                          {"XDG_CURRENT_DESKTOP", "X-Generic"}};
        for (const auto& [name, value] : vars) {
            // The old value must be taken before the variable is overwritten. An unset variable
            // gives a null array, which TearDown reads as "unset it again".
            saved.append({name, qgetenv(name)});
            qputenv(name, value.toUtf8());
        }
        // Must follow the loop: read earlier, the folders would be those of the user running the
        // tests.
        dirs = XdgDirs::fromEnvironment();
        QDir().mkpath(path("tool"));
        makeExecutable(path("tool/mp3"));
        makeExecutable(path("old"));
        writeFile(path("data/applications/old.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Old\nExec=" + path("old").toUtf8() + " %U\n");
        writeFile(path("config/mimeapps.list"), kUserList);
        // Messages are collected in place of being presented, so a test can check that there were
        // none or compare their exact text.
        setErrorPresenter([this](const QString& text) { errors.append(text); });
    }

    void TearDown() override
    {
        // The presenter holds a pointer to this fixture, so it has to go before the fixture does.
        setErrorPresenter(nullptr);
        // Testing for null, not for empty, keeps a variable that was set to an empty text apart
        // from one that did not exist.
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QString path(const QString& relative) const { return home.filePath(relative); }

    // setPermissions replaces the whole set of rights, so reading and writing are named again
    // beside executing.
    static void makeExecutable(const QString& file)
    {
        writeFile(file, "#!/bin/sh\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Asks xdg-mime and not the tool's own classes, so that an error in reading and writing the
    // lists cannot hide itself. An empty result means that the type has no default.
    static std::string queryDefault(const char* mimeType)
    {
        int code = -1;
        std::string out = testsupport::runProcess({"xdg-mime", "query", "default", mimeType}, &code);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // A second form made this way stands for a restart of the tool: it shares only the files with
    // the first. The factory reads dirs when it is called, so a test that changes dirs does so
    // before calling this.
    std::unique_ptr<AssocForm> makeForm()
    {
        auto form = std::make_unique<AssocForm>([this] { return std::make_unique<DesktopRegistry>(dirs); }, host,
                                                path("tool"));
        guarded([&] { form->FormCreate(); });
        return form;
    }

    QTemporaryDir home;
    // One entry for each variable set in SetUp; the names are string literals, so keeping the
    // pointers is enough.
    QList<std::pair<const char*, QByteArray>> saved;
    // A copy made in SetUp; it does not follow later changes of the environment and must be read
    // again after them.
    XdgDirs dirs;
    RecordingHost host;
    QStringList errors;
};

TEST_F(DesktopRegistryTest, RegisteringMakesTheEntryTheDefaultOfAllFourTypes)
{
    // Without this starting point the later change to mp3file.desktop would prove nothing.
    ASSERT_EQ(queryDefault("audio/mpeg"), "old.desktop");
    auto form = makeForm();
    EXPECT_EQ(memoLines(form->Memo1), QStringList({path("old") + " %U"}));
    form->Button1->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();

    for (const char* type : {"audio/mpeg", "audio/x-mpegurl", "audio/x-scpls", "audio/x-xpl"})
        EXPECT_EQ(queryDefault(type), "mp3file.desktop") << type;
    const auto entry = KeyFile::load(path("data/applications/mp3file.desktop"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Desktop Entry", "Exec"), path("tool/mp3") + " %f");
    EXPECT_EQ(memoLines(form->Memo1), QStringList({path("tool/mp3") + " %f"}));

    const QByteArray list = readFile(path("config/mimeapps.list"));
    // The expected file is built from a copy of the original. The existing audio/mpeg line changes
    // in place; the three new types go after the last line of their group, ahead of the blank line
    // that ends it.
    EXPECT_EQ(list, QByteArray(kUserList)
                        .replace("audio/mpeg=old.desktop\n", "audio/mpeg=mp3file.desktop\n")
                        .replace("no equals sign here\n",
                                 "no equals sign here\n"
                                 "audio/x-scpls=mp3file.desktop\n"
                                 "audio/x-mpegurl=mp3file.desktop\n"
                                 "audio/x-xpl=mp3file.desktop\n"))
        << "every other line stays byte for byte";
    EXPECT_TRUE(QFileInfo::exists(path("data/mime/packages/mp3-xpl.xml")));
}

TEST_F(DesktopRegistryTest, KeepRegisterRestoreGivesBackThePreviousDefault)
{
    auto form = makeForm();
    // Keeping comes before registering: afterwards the class in force would already be the tool's
    // own, and the old one could not be kept.
    form->sichernB->click();
    form->Button1->click();
    ASSERT_EQ(queryDefault("audio/mpeg"), "mp3file.desktop");
    EXPECT_EQ(memoLines(form->Memo2), QStringList({path("old") + " %U", ""}));

    form->zurB->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_EQ(queryDefault("audio/mpeg"), "old.desktop");
    EXPECT_FALSE(readFile(path("config/mimeapps.list")).contains("audio/x-scpls"))
        << "had no default: none is pinned";
    // The player's command still comes first although its defaults are gone: its entry stays
    // installed and answers for .pls, which has no default. The restored .mp3 class then adds the
    // old command.
    EXPECT_EQ(memoLines(form->Memo1), QStringList({path("tool/mp3") + " %f", path("old") + " %U"}))
        << "the open commands in force, in the order .pls .m3u .mp3 .xpl";

    // A restart sees the kept class and command, but keeps nothing new.
    auto again = makeForm();
    EXPECT_EQ(memoLines(again->Memo2), QStringList({path("old") + " %U", ""}));
    DesktopRegistry reg(dirs);
    ASSERT_TRUE(reg.openKey(".mp3", false));
    EXPECT_EQ(reg.readString(""), "old");
    // Restoring does not use up the kept class: it still stands beside the class in force, so it
    // can be restored again.
    EXPECT_EQ(reg.readString("mp3_sich"), "old");
    reg.closeKey();
}

// The user's file comes back as it was: lines the tool replaced byte for byte (spaces and
// CR LF included), lines it added removed, with the group it added; other defaults that
// came from the system's list stay there.
TEST_F(DesktopRegistryTest, KeepRegisterRestoreGivesBackTheUsersFileByteForByte)
{
    // Two further applications, one for the user's list and one for the system's, so that the
    // answer of xdg-mime tells which list it came from.
    for (const char* id : {"other", "otherplayer"}) {
        makeExecutable(path(id));
        writeFile(path("data/applications/%1.desktop").arg(id),
                  "[Desktop Entry]\nType=Application\nExec=" + path(id).toUtf8() + " %U\n");
    }
    writeFile(path("etc/mimeapps.list"), "[Default Applications]\naudio/x-scpls=otherplayer.desktop\n"
                                         "audio/x-mpegurl=otherplayer.desktop\naudio/x-xpl=otherplayer.desktop\n"
                                         "audio/mpeg=otherplayer.desktop\n");
    // Holds what a rewrite would easily normalise: spaces around an equals sign, a single CR LF
    // among LF lines, and a last line without a line end.
    const QByteArray withGroup = "# mine\n"
                                 "[Default Applications]\n"
                                 "audio/x-mpegurl = other.desktop\n"
                                 "audio/mpeg=old.desktop\r\n"
                                 "text/plain=gedit.desktop";
    // Lacks the defaults group, so registering has to add the header as well and restoring has to
    // take it out again.
    const QByteArray withoutGroup = "[Added Associations]\nimage/png=viewer.desktop;\n";
    for (const QByteArray& original : {withGroup, withoutGroup, QByteArray()}) {
        SCOPED_TRACE(original.toStdString());
        // Each round starts without a store; otherwise what the previous round kept would be
        // restored into this one.
        QFile::remove(DesktopRegistry::storePath(dirs));
        QFile::remove(path("config/mimeapps.list"));
        if (!original.isNull())
            writeFile(path("config/mimeapps.list"), original);
        auto form = makeForm();
        form->sichernB->click();
        form->Button1->click();
        ASSERT_EQ(queryDefault("audio/x-scpls"), "mp3file.desktop");
        form->zurB->click();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        if (original.isNull()) {
            EXPECT_FALSE(QFileInfo::exists(path("config/mimeapps.list")));
        } else {
            EXPECT_EQ(readFile(path("config/mimeapps.list")), original);
        }
        EXPECT_EQ(queryDefault("audio/x-scpls"), "otherplayer.desktop");
        // Only "not the player" is asked, since the source differs by round: the first file has
        // its own line for this type, the other two leave it to the system's list.
        EXPECT_NE(queryDefault("audio/x-mpegurl"), "mp3file.desktop");

        // A second round trip after the first gives the same.
        form->Button1->click();
        // "sichern" is not pressed again, so this restore has to work from what the first round
        // trip left in the store.
        form->zurB->click();
        if (!original.isNull()) {
            EXPECT_EQ(readFile(path("config/mimeapps.list")), original);
        }
    }
}

// Whatever the user's file held, "zurück" gives it back byte for byte and the desktop's
// defaults as they were: a default the tool set where the user had none is removed, not
// pinned, also when "zurück" is pressed again or nothing was kept with "sichern".
TEST_F(DesktopRegistryTest, RestoreGivesBackEveryStartingFileByteForByte)
{
    makeExecutable(path("system"));
    writeFile(path("data/applications/system.desktop"),
              "[Desktop Entry]\nType=Application\nExec=" + path("system").toUtf8() + " %U\n");
    struct Start {
        const char* title;
        QByteArray userList;  // null: no file
        QByteArray systemList;
    };
    // For the user's list a null array and an empty text differ: null means that no file exists
    // before and none may remain after. The system's list is written in each case, if only as an
    // empty file.
    const Start starts[] = {
        {"no file, no defaults", QByteArray(), QByteArray()},
        {"user defaults", "[Default Applications]\naudio/mpeg=old.desktop\naudio/x-scpls = old.desktop\r\n", ""},
        {"unrelated lines and added associations",
         "# mine\n[Added Associations]\naudio/mpeg=old.desktop;\nimage/png=viewer.desktop;\n\n"
         "[Removed Associations]\ntext/plain=gedit.desktop;",
         ""},
        {"only system defaults", QByteArray(),
         "[Default Applications]\naudio/x-scpls=system.desktop\naudio/mpeg=system.desktop\n"},
    };
    const char* types[] = {"audio/mpeg", "audio/x-mpegurl", "audio/x-scpls", "audio/x-xpl"};
    // The second "zurück" in a row must change nothing further, and the one after the restart must
    // do with what is in the files.
    const QStringList withKeeping{"sichern", "register", "zurück", "zurück", "restart", "zurück"};
    const QStringList withoutKeeping{"register", "zurück"};
    for (const Start& start : starts) {
        for (const QStringList& steps : {withKeeping, withoutKeeping}) {
            SCOPED_TRACE(std::string(start.title) + ": " + steps.join(", ").toStdString());
            QFile::remove(DesktopRegistry::storePath(dirs));
            QFile::remove(path("config/mimeapps.list"));
            if (!start.userList.isNull())
                writeFile(path("config/mimeapps.list"), start.userList);
            writeFile(path("etc/mimeapps.list"), start.systemList);
            // Measured anew in each round, before the form exists: the player's entry from an
            // earlier round is still installed and may already answer for a type that no list
            // names.
            std::map<std::string, std::string> before;
            for (const char* type : types)
                before[type] = queryDefault(type);
            auto form = makeForm();
            for (const QString& step : steps) {
                if (step == "sichern")
                    form->sichernB->click();
                else if (step == "register")
                    form->Button1->click();
                else if (step == "zurück")
                    form->zurB->click();
                else
                    form = makeForm();
                // Checked right after registering; if registering did nothing, the comparisons at
                // the end would pass all the same.
                if (step == "register") {
                    for (const char* type : types)
                        ASSERT_EQ(queryDefault(type), "mp3file.desktop") << type;
                }
            }
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
            if (start.userList.isNull()) {
                EXPECT_FALSE(QFileInfo::exists(path("config/mimeapps.list")))
                    << readFile(path("config/mimeapps.list")).toStdString();
            } else {
                EXPECT_EQ(readFile(path("config/mimeapps.list")), start.userList);
            }
            // A type without a default may now go to the player's entry, which stays installed.
            for (const char* type : types) {
                if (!before[type].empty()) {
                    EXPECT_EQ(queryDefault(type), before[type]) << type;
                }
            }
        }
    }
}

TEST_F(DesktopRegistryTest, ClassesReadFromTheSystemDatabaseAndItsCache)
{
    // The user's list would win over the system's for audio/mpeg, so it has to go first.
    QFile::remove(path("config/mimeapps.list"));
    // The file itself holds \s, the desktop entry escape for a space, so the command must read
    // back as "sysplayer --x %U".
    writeFile(path("share/applications/sys.desktop"), "[Desktop Entry]\nExec=sysplayer\\s--x %U\n");
    // gone.desktop is not installed, so the lookup has to pass over it and take sys.desktop, the
    // second name.
    writeFile(path("share/applications/mimeinfo.cache"), "[MIME Cache]\naudio/x-scpls=gone.desktop;sys.desktop;\n");
    writeFile(path("etc/mimeapps.list"), "[Default Applications]\naudio/mpeg=missing.desktop;old.desktop\n");
    DesktopRegistry reg(dirs);
    EXPECT_EQ(valueAt(reg, ".mp3"), "old") << "the first installed default";
    EXPECT_EQ(valueAt(reg, ".pls"), "sys") << "from the cache when no default is chosen";
    EXPECT_EQ(valueAt(reg, "sys\\Shell\\open\\command"), "sysplayer --x %U");
    EXPECT_EQ(valueAt(reg, ".m3u"), std::nullopt) << "no application for the type";
    EXPECT_EQ(valueAt(reg, "missing\\Shell\\open\\command"), std::nullopt);
}

TEST_F(DesktopRegistryTest, UnwritableConfigurationStopsWithTheErrorMessage)
{
    // A regular file where a folder is needed makes creating the configuration folder fail for
    // root too, which taking away write permission would not.
    writeFile(path("blocker"), "a file, not a folder");
    qputenv("XDG_CONFIG_HOME", path("blocker/config").toUtf8());
    dirs = XdgDirs::fromEnvironment();
    auto form = makeForm();
    form->Button1->click();
    EXPECT_EQ(errors, QStringList({"Fehler beim Setzen der Daten für ''"}));
    // The data folder can still be written here, so the absent entry shows that a failed
    // registration leaves no half-installed player.
    EXPECT_FALSE(QFileInfo::exists(path("data/applications/mp3file.desktop")));
}

TEST_F(DesktopRegistryTest, MalformedFilesNeitherCrashNorLoseEntries)
{
    // In order: bytes that are not UTF-8, a header without its bracket, a key without a value, a
    // value without a key, then a valid group whose last line has no line end.
    const QByteArray broken = "\xff\xfe[Default Applications\naudio/mpeg\n=x\n[Default Applications]\n"
                              "text/plain=gedit.desktop";
    writeFile(path("config/mimeapps.list"), broken);
    writeFile(DesktopRegistry::storePath(dirs), "not json");
    writeFile(path("data/applications/old.desktop"), "Exec=no group\n[Desktop Entry\n");
    auto form = makeForm();
    form->Button1->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_EQ(queryDefault("audio/mpeg"), "mp3file.desktop");
    // The added line break first ends the text/plain line; without it the first new entry would
    // run into that line. audio/mpeg is appended this time because the group has no such entry to
    // replace.
    EXPECT_EQ(readFile(path("config/mimeapps.list")),
              broken + "\naudio/x-scpls=mp3file.desktop\naudio/x-mpegurl=mp3file.desktop\n"
                       "audio/x-xpl=mp3file.desktop\naudio/mpeg=mp3file.desktop\n");
    // The unreadable store is set aside under another name with its content whole, not
    // overwritten.
    EXPECT_EQ(readFile(DesktopRegistry::storePath(dirs) + ".broken"), "not json");
}

TEST_F(DesktopRegistryTest, ClassNamesFromOutsideCannotLeaveTheApplicationsFolder)
{
    DesktopRegistry reg(dirs);
    ASSERT_TRUE(reg.openKey(".mp3", false));
    // A class name becomes a file name: data/applications/../../evil.desktop would be evil.desktop
    // directly in the temporary home.
    EXPECT_THROW(reg.writeString("", "../../evil"), PlayerError);
    // Written unchecked, the line breaks in this name would start a group of their own in the
    // user's list and set a default for text/html.
    EXPECT_THROW(reg.writeString("", "a\n[Default Applications]\ntext/html=x"), PlayerError);
    reg.closeKey();
    // Unlike the two writes above, this one raises no error; what counts is that no file appears
    // in the applications folder or in the two folders above it.
    ASSERT_TRUE(reg.openKey("../../evil\\Shell\\open\\command", true));
    reg.writeString("", "x");
    reg.closeKey();
    EXPECT_EQ(readFile(path("config/mimeapps.list")), kUserList);
    for (const char* file : {"evil.desktop", "data/evil.desktop", "data/applications/evil.desktop"})
        EXPECT_FALSE(QFileInfo::exists(path(file))) << file;
}

}  // namespace
