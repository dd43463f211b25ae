/*
 * Points four file extensions at one file class with its own open command, and can hand them back.
 * FormCreate has to run first, as it makes the registry that test and the button handlers use.
 * test fills both memos and notes the classes it finds in alte_klassen; sichernBClick writes those
 * beside the live values, Button1Click replaces the live values, and zurBClick copies the kept
 * ones back. The shared field wert hands the value just read to doppelt, so it must be set before
 * that check.
 */
#include "assoc_form.h"

#include "error.h"
#include "memo_lines.h"
#include "open_command.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kFileClass = QStringLiteral("mp3file");
const QString kCommandKey = QStringLiteral("\\Shell\\open\\command");
// Value name for what was in force before: a class name in an extension's key, a command line in
// the command key.
const QString kKept = QStringLiteral("mp3_sich");

QPlainTextEdit* makeMemo(QWidget* parent, int y)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setGeometry(8, y, 424, 84);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(x, 236, width, 25);
    return button;
}

}  // namespace

// makeRegistry is only stored here; FormCreate calls it once the player file has been found.
AssocForm::AssocForm(RegistryFactory makeRegistry, ToolHost& host, QString toolFolder)
    : makeRegistry_(std::move(makeRegistry)), host_(host), toolFolder_(std::move(toolFolder))
{
    setWindowTitle(QStringLiteral("MP3 einrichten   ZK V1.2"));
    setFixedSize(440, 270);
    createControls();
}

AssocForm::~AssocForm() = default;

void AssocForm::createControls()
{
    Label1 = new QLabel(QStringLiteral("akt. MP3 Player:"), this);
    Label1->setGeometry(8, 6, 424, 16);
    Label1->setTextFormat(Qt::PlainText);
    Memo1 = makeMemo(this, 24);
    Label2 = new QLabel(QStringLiteral("gesicherte MP3 Player"), this);
    Label2->setGeometry(8, 114, 424, 16);
    Memo2 = makeMemo(this, 132);
    sichernB = makeButton(this, QStringLiteral("sichern"), 8, 80);
    zurB = makeButton(this, QStringLiteral("zurück"), 96, 80);
    Button1 = makeButton(this, QStringLiteral("MP3 (neu) eintragen"), 272, 160);
    // Never shown: Button1Click uses it as the work list of subkeys to delete.
    ListBox1 = new QListWidget(this);
    ListBox1->hide();
    // Registry reads and writes can throw, and Qt does not support exceptions leaving a slot, so
    // the handlers run through guarded.
    connect(sichernB, &QPushButton::clicked, this, [this] { guarded([this] { sichernBClick(); }); });
    connect(zurB, &QPushButton::clicked, this, [this] { guarded([this] { zurBClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
}

void AssocForm::FormCreate()
{
    if (!host_.fileExists(kPlayerFileName)) {
        Label1->setText(QStringLiteral("bitte im Verzeichnis ausführen, in dem auch MP3.EXE steht"));
        // Shown here because the caller has not shown the window yet; the message has to be
        // visible during the wait. reg_ stays null on this path, so test must not run.
        show();
        host_.wait(5000);
        host_.endProgram();
        return;
    }
    reg_ = makeRegistry_();
    test();
}

bool AssocForm::doppelt(const QPlainTextEdit* memo) const { return memoLines(memo).contains(wert); }

// Adds the open command of a class to a memo unless the memo already shows it.
void AssocForm::showCommandOf(const QString& className, QPlainTextEdit* memo)
{
    if (!reg_->openKey(className + kCommandKey, false))
        return;
    wert = reg_->readString(QString());
    if (!doppelt(memo))
        addMemoLine(memo, wert);
    reg_->closeKey();
}

void AssocForm::test()
{
    Memo1->clear();
    for (size_t i = 0; i < endungen.size(); ++i) {
        if (reg_->openKey(endungen[i], false)) {
            wert = reg_->readString(QString());
            // An extension already on mp3file leaves its slot alone, so the class seen before
            // registering survives the test() that ends Button1Click and can still be kept
            // afterwards.
            if (wert != kFileClass)
                alte_klassen[i] = wert;
            // Closed before showCommandOf because class names have no leading backslash: with
            // ".mp3" open, "mp3file\Shell\open\command" would be looked up below ".mp3".
            reg_->closeKey();
            showCommandOf(wert, Memo1);
        }
        if (reg_->openKey(endungen[i], false)) {
            wert = reg_->readString(kKept);
            reg_->closeKey();
            showCommandOf(wert, Memo2);
        }
    }
    if (reg_->openKey(kFileClass + kCommandKey, false)) {
        wert = reg_->readString(kKept);
        if (!doppelt(Memo2))
            addMemoLine(Memo2, wert);
        reg_->closeKey();
    }
}

void AssocForm::Button1Click()
{
    static const QStringList registerOrder{".pls", ".m3u", ".xpl", ".mp3"};
    for (const QString& e : registerOrder) {
        reg_->openKey(e, true);
        reg_->writeString(QString(), kFileClass);
        reg_->closeKey();
    }
    reg_->openKey(kFileClass, true);
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    reg_->writeBinaryData(QStringLiteral("EditFlags"), QByteArray("\x00\x00\x01\x00", 4));
    ListBox1->clear();
    // The names are copied first, so deleting does not disturb the listing; mp3file stays open
    // because deleteKey resolves them from it.
    ListBox1->addItems(reg_->getKeyNames());
    for (int row = 0; row < ListBox1->count(); ++row)
        reg_->deleteKey(ListBox1->item(row)->text());
    reg_->closeKey();
    // Must follow the deletion, which would otherwise take the new command away with the "Shell"
    // subkey.
    reg_->openKey(kFileClass + kCommandKey, true);
    reg_->writeString(QString(), playerOpenCommand(toolFolder_));
    reg_->closeKey();
    test();
}

void AssocForm::sichernBClick()
{
    for (size_t i = 0; i < endungen.size(); ++i) {
        if (alte_klassen[i].isEmpty())
            continue;
        reg_->openKey(endungen[i], false);
        reg_->writeString(kKept, alte_klassen[i]);
        reg_->closeKey();
    }
    if (reg_->openKey(kFileClass + kCommandKey, false)) {
        wert = reg_->readString(QString());
        // A command such as "/opt/tool/mp3" %f contains "mp3" and is not kept, so keeping after
        // registering does not overwrite an earlier player's command.
        if (!wert.contains(kPlayerFileName))
            reg_->writeString(kKept, wert);
        reg_->closeKey();
    }
}

void AssocForm::zurBClick()
{
    // With "oldclass" kept, ".mp3" goes from "mp3file" back to "oldclass"; with nothing kept, a
    // class other than mp3file stays. Kept values are not removed, so restoring can be repeated.
    for (const QString& e : endungen) {
        if (!reg_->openKey(e, false))
            continue;
        wert = reg_->readString(kKept);
        if (!wert.isEmpty())
            reg_->writeString(QString(), wert);
        else if (reg_->readString(QString()) == kFileClass)
            reg_->writeString(QString(), QString());  // it had no class before: none again
        reg_->closeKey();
    }
    if (reg_->openKey(kFileClass + kCommandKey, false)) {
        wert = reg_->readString(kKept);
        if (!wert.isEmpty())
            reg_->writeString(QString(), wert);
        reg_->closeKey();
    }
    test();
}
