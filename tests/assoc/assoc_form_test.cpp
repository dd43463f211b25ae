// The window's algorithms on the key store file: display, keep, register and restore.
#include "assoc_form.h"
#include "assoc_test_support.h"
#include "error.h"
#include "file_registry.h"
#include "memo_lines.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFolder = QStringLiteral("/opt/player");
const QString kCmd = QStringLiteral("/opt/player/mp3 %f");

// One text value to put into the store: the key's path with backslashes between its levels, the
// value's name (empty for the key's default value) and its text.
struct Seed {
    const char* key;
    const char* name;
    const char* value;
};

// One row of the table below. The actions run in order after FormCreate; both memos and the errors
// are then compared exactly, so {} expects nothing while {""} expects one empty line. Rows are
// filled by position: a field added or moved here shifts the entries of the rows.
struct FormCase {
    const char* title;
    std::vector<Seed> seed;
    QByteArray rawStore;  // used instead of seed when set
    QStringList actions;  // "test", "sichern", "register", "zurueck"
    QStringList memo1;
    QStringList memo2;
    QStringList errors;
    std::function<void(AssocForm&, FileRegistry&, const QString& storePath)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FormCase's namespace;
// without it a failure would print the parameter's raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.title; }

class AssocFormTest : public testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        // The presenter holds a pointer to this fixture, so TearDown has to take it out before the
        // fixture goes.
        setErrorPresenter([this](const QString& text) { errors.append(text); });
    }
    void TearDown() override { setErrorPresenter(nullptr); }

    QTemporaryDir dir;
    // Initialised from dir, which must therefore be declared first. Each case has its own fixture
    // and so its own folder and store.
    QString storePath = dir.filePath("store.json");
    QStringList errors;
};

void seedStore(const FormCase& c, const QString& path)
{
    if (!c.rawStore.isEmpty()) {
        writeFile(path, c.rawStore);
        return;
    }
    FileRegistry reg(path);
    for (const Seed& s : c.seed) {
        // A fatal assertion returns without a value, so this helper has to be a void function.
        ASSERT_TRUE(reg.openKey(s.key, true));
        reg.writeString(s.name, s.value);
        reg.closeKey();
    }
}

void runAction(AssocForm& form, const QString& action)
{
    // Called directly, so it needs guarded() around it; the other actions click the button as a
    // user would.
    if (action == "test")
        guarded([&] { form.test(); });
    else if (action == "sichern")
        form.sichernB->click();
    else if (action == "register")
        form.Button1->click();
    else if (action == "zurueck")
        form.zurB->click();
    else
        FAIL() << "unknown action " << action.toStdString();
}

TEST_P(AssocFormTest, Case)
{
    const FormCase& c = GetParam();
    seedStore(c, storePath);
    RecordingHost host;
    // The form gets a way to open the store, not an open one: it works on the same file that
    // seedStore has just filled.
    AssocForm form([this] { return std::make_unique<FileRegistry>(storePath); }, host, kFolder);
    guarded([&] { form.FormCreate(); });
    for (const QString& action : c.actions)
        runAction(form, action);
    // Compared before the row's check runs, as a check may click again and change the memos.
    EXPECT_EQ(memoLines(form.Memo1), c.memo1);
    EXPECT_EQ(memoLines(form.Memo2), c.memo2);
    EXPECT_EQ(errors, c.errors);
    EXPECT_TRUE(host.calls.isEmpty());
    // Opened apart from the form's own registry, so the checks see what reached the file.
    FileRegistry reg(storePath);
    if (c.check)
        c.check(form, reg, storePath);
}

// All four extensions lead to one class whose command is the player's own, equal to kCmd.
const std::vector<Seed> kRegistered{{".pls", "", "mp3file"},
                                    {".m3u", "", "mp3file"},
                                    {".mp3", "", "mp3file"},
                                    {".xpl", "", "mp3file"},
                                    {"mp3file\\Shell\\open\\command", "", "/opt/player/mp3 %f"}};

// Three extensions but two commands: .pls and .mp3 both lead to "vlc %U", which the display is
// expected to show once, and .m3u to "audacious %F". There is no .xpl, so that the full cycle also
// covers an extension that had no class before.
const std::vector<Seed> kOthers{{".pls", "", "vlc"},
                                {".m3u", "", "audacious"},
                                {".mp3", "", "vlc"},
                                {"vlc\\Shell\\open\\command", "", "vlc %U"},
                                {"audacious\\Shell\\open\\command", "", "audacious %F"}};

void expectRegistered(FileRegistry& reg)
{
    for (const char* e : {".pls", ".m3u", ".mp3", ".xpl"})
        EXPECT_EQ(valueAt(reg, e), "mp3file") << e;
    EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command"), kCmd);
    ASSERT_TRUE(reg.openKey("\\mp3file", false));
    EXPECT_THROW(reg.readString("EditFlags"), PlayerError) << "EditFlags is binary";
    reg.closeKey();
}

const FormCase kCases[] = {
    {"AllFourRegisteredShowOneLine", kRegistered, {}, {}, {kCmd}, {""}, {}, nullptr},
    {"SameCommandOfTwoClassesShownOnce",
     {{".pls", "", "vlc"}, {".mp3", "", "vlc2"}, {".m3u", "", "aud"},
      {"vlc\\Shell\\open\\command", "", "vlc %U"}, {"vlc2\\Shell\\open\\command", "", "vlc %U"},
      {"aud\\Shell\\open\\command", "", "audacious %F"}},
     {}, {}, {"vlc %U", "audacious %F"}, {}, {}, nullptr},
    {"ExtensionWithoutDefaultOrKeptValueAddsNothing",
     {{".mp3", "other", "x"}, {".pls", "", "nocommand"}}, {}, {}, {}, {}, {}, nullptr},
    {"EmptyKeptLineOnlyOnce", {{"mp3file\\Shell\\open\\command", "", "old %f"}}, {},
     {"test", "test"}, {}, {""}, {}, nullptr},
    {"RegisterFromNothing", {}, {}, {"register"}, {kCmd}, {""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) { expectRegistered(reg); }},
    {"RegisteringTwiceIsIdempotent", kOthers, {}, {"register"}, {kCmd}, {""}, {},
     [](AssocForm& form, FileRegistry& reg, const QString& path) {
         // The row's action has registered once already. The whole file is compared, so a second
         // pass that only adds or reorders something fails too.
         const QByteArray once = readFile(path);
         form.Button1Click();
         EXPECT_EQ(readFile(path), once);
         expectRegistered(reg);
     }},
    {"RegisterDeletesEverythingBelowTheClass",
     {{"mp3file\\Shell\\open\\command", "", "old %f"}, {"mp3file\\Shell\\open\\command", "mp3_sich", "kept %f"},
      {"mp3file\\Other\\deep", "", "x"}, {"mp3file", "own", "stays"}},
     {}, {"register", "zurueck"}, {}, {"kept %f", ""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command"), kCmd);
         // Seeded as "kept %f" and expected to be gone with the old key, although Memo2 still
         // shows the line. valueAt gives "" where the key exists without such a value, and nullopt
         // where the key itself is missing, as for Other below.
         EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command", "mp3_sich"), "");
         EXPECT_EQ(valueAt(reg, "mp3file\\Other"), std::nullopt);
         // The class key itself stays with its own values; only the keys below it are deleted.
         EXPECT_EQ(valueAt(reg, "mp3file", "own"), "stays");
     }},
    {"SichernKeepsAForeignClassCommand", {{"mp3file\\Shell\\open\\command", "", "/usr/bin/vlc %U"}}, {},
     {"sichern"}, {}, {""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         // The command does not belong to the player, so it is expected as a copy under mp3_sich
         // beside the default value.
         EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command", "mp3_sich"), "/usr/bin/vlc %U");
     }},
    {"SichernKeepsACommandNamingMP3InCapitals",
     {{"mp3file\\Shell\\open\\command", "", "/opt/MP3/Player %f"}}, {}, {"sichern"}, {}, {""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         // The path contains "MP3" only in capitals, which must not make it count as the player's
         // own command; kRegistered in the next row has it in small letters and is not kept.
         EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command", "mp3_sich"), "/opt/MP3/Player %f");
     }},
    {"SichernSkipsThePlayersOwnCommand", kRegistered, {}, {"sichern"}, {kCmd}, {""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         EXPECT_EQ(valueAt(reg, "mp3file\\Shell\\open\\command", "mp3_sich"), "");
         EXPECT_EQ(valueAt(reg, ".mp3", "mp3_sich"), "") << "no previous class seen";
     }},
    {"FullCycleRestoresThePreviousClasses", kOthers, {}, {"sichern", "register", "zurueck"},
     {"vlc %U", "audacious %F"}, {"vlc %U", "audacious %F", ""}, {},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         // Traced for .pls: sichern keeps "vlc" as mp3_sich, register sets the default to
         // "mp3file", and zurueck writes "vlc" back.
         EXPECT_EQ(valueAt(reg, ".pls"), "vlc");
         EXPECT_EQ(valueAt(reg, ".m3u"), "audacious");
         EXPECT_EQ(valueAt(reg, ".mp3"), "vlc");
         EXPECT_EQ(valueAt(reg, ".xpl"), "") << "it had no class: it has none again";
         EXPECT_EQ(valueAt(reg, ".mp3", "mp3_sich"), "vlc") << "restoring leaves the kept values";
     }},
    {"ZurueckWithNothingKeptOnlyRebuildsTheDisplay", kOthers, {}, {}, {"vlc %U", "audacious %F"}, {}, {},
     [](AssocForm& form, FileRegistry&, const QString& path) {
         // The row lists no actions, so that the click happens here, between two readings of the
         // file.
         const QByteArray before = readFile(path);
         // Text that is not in the store shows whether the memo is really rebuilt: it must be gone
         // after the click, not followed by the commands.
         form.Memo1->setPlainText("typed by the user");
         form.zurB->click();
         EXPECT_EQ(readFile(path), before);
         EXPECT_EQ(memoLines(form.Memo1), QStringList({"vlc %U", "audacious %F"}));
     }},
    {"ReadOnlyExtensionIsMissingAndStopsRegistering", {},
     R"({"keys": {".mp3": {"readonly": true, "values": {"": {"type": "text", "data": "vlc"}}},
                  "vlc": {"keys": {"Shell": {"keys": {"open": {"keys": {"command":
                          {"values": {"": {"type": "text", "data": "vlc %U"}}}}}}}}}}})",
     {"register"}, {}, {}, {"Fehler beim Setzen der Daten für ''"},
     [](AssocForm&, FileRegistry& reg, const QString&) {
         // The expected values fix the order of registering: .pls and .xpl come before the
         // read-only .mp3 that fails, and the class key comes after the extensions.
         EXPECT_EQ(valueAt(reg, ".pls"), "mp3file");
         EXPECT_EQ(valueAt(reg, ".xpl"), "mp3file") << "written before .mp3 stays written";
         EXPECT_EQ(valueAt(reg, "mp3file"), std::nullopt) << "steps after the failure are not run";
     }},
    {"NonTextDefaultStopsTheDisplay", {},
     R"({"keys": {".pls": {"values": {"": {"type": "text", "data": "vlc"}}},
                  ".m3u": {"values": {"": {"type": "binary", "data": "00"}}},
                  "vlc": {"keys": {"Shell": {"keys": {"open": {"keys": {"command":
                          {"values": {"": {"type": "text", "data": "vlc %U"}}}}}}}}}}})",
     {}, {"vlc %U"}, {}, {"Ungültiger Datentyp für ''"}, nullptr},
    {"SichernFailsWhenAnExtensionVanished", kOthers, {}, {}, {"vlc %U", "audacious %F"}, {}, {},
     [](AssocForm& form, FileRegistry& reg, const QString&) {
         // Deleted only now, after the form was created and had seen the extension.
         ASSERT_TRUE(reg.deleteKey("\\.m3u"));
         QStringList errors;
         // The fixture's list was compared before this check began, so the error is caught in a
         // local list; TearDown removes this presenter as well.
         setErrorPresenter([&](const QString& text) { errors.append(text); });
         form.sichernB->click();
         EXPECT_EQ(errors, QStringList({"Fehler beim Setzen der Daten für 'mp3_sich'"}));
         // The extensions are handled in the order .pls, .m3u, .mp3: the first is kept, the second
         // fails and the third is left as it was.
         EXPECT_EQ(valueAt(reg, ".pls", "mp3_sich"), "vlc") << "written before the failure stays";
         EXPECT_EQ(valueAt(reg, ".mp3", "mp3_sich"), "") << "not reached";
     }},
};

// The titles become test names, so each must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(FileStore, AssocFormTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.title); });

}  // namespace
