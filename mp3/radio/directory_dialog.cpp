/*
 * Searches the station directory and shows the hits as table rows to play or add. searchFromStart
 * fixes term and country, searchMore asks for further pages of that same query, and showFound or
 * showFailed takes the outcome. Table row n and results_[n] stand for the same station: appendRow
 * and the reset in showFound change both together, and current() relies on it. Sorting or removing
 * rows in the table alone would play the wrong station. Playing and adding leave the dialog as
 * signals.
 */
#include "radio/directory_dialog.h"

#include "radio/station_directory.h"
#include "state/event_filter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

const QString DirectoryDialog::kUnreachable = QStringLiteral("Senderverzeichnis nicht erreichbar");

namespace {
// The order has to match the header labels in createControls; kColumns comes last and so gives the
// column count.
enum Column { kName, kCountry, kCodec, kBitrate, kVotes, kColumns };

QPushButton* button(const QString& text, const QString& accessibleName)
{
    auto* b = new QPushButton(text);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the search field
    // would then click one besides running its own search.
    b->setAutoDefault(false);
    b->setAccessibleName(accessibleName);
    return b;
}

// Every country by its two-letter code, named as it names itself, in alphabetical order.
QList<std::pair<QString, QString>> countries()
{
    QList<std::pair<QString, QString>> list;
    // Starts at 1 because 0 is QLocale::AnyTerritory.
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const auto territory = QLocale::Territory(t);
        const QString code = QLocale::territoryToCode(territory);
        // Regions such as Latin America have three-digit codes ("419") and drop out. For a
        // territory without locale data QLocale falls back to another one, which the comparison
        // detects.
        if (code.size() != 2 || QLocale(QLocale::AnyLanguage, territory).territory() != territory)
            continue;
        list.append({code, countryName(code)});
    }
    // Letters with marks sort with their base letter ("Österreich" among the O).
    const auto key = [](const QString& name) { return name.normalized(QString::NormalizationForm_D).toCaseFolded(); };
    // Decomposed, "Österreich" compares as "o", a combining mark, "sterreich". The mark ranks
    // above plain letters, so the name comes after the unmarked O names and still before P.
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return key(a.second) < key(b.second); });
    return list;
}

// The desktop's country first, then "alle Länder", then the others.
void fillCountries(QComboBox* box)
{
    // A combo box selects the first item it gets, so the desktop's country is the preset. If its
    // code is not in the list, "alle Länder" leads instead.
    const QString own = QLocale::territoryToCode(QLocale::system().territory());
    const auto list = countries();
    for (const auto& [code, name] : list)
        if (code == own)
            box->addItem(name, code);
    box->addItem(QStringLiteral("alle Länder"), QString());
    for (const auto& [code, name] : list)
        if (code != own)
            box->addItem(name, code);
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
}  // namespace

// The directory is a child of the dialog and is deleted with it. createControls has to run before
// wireControls, which connects the widgets made there.
DirectoryDialog::DirectoryDialog(const QString& root, const QByteArray& agent, QWidget* parent)
    : QDialog(parent), directory_(new StationDirectory(root, agent, this))
{
    setWindowTitle(QStringLiteral("Senderverzeichnis"));
    setAccessibleName(QStringLiteral("Senderverzeichnis"));
    createControls();
    wireControls();
    resize(680, 420);
}

// The widgets are made without a parent; they get the dialog as theirs when the filled rows are
// added to its layout.
void DirectoryDialog::createControls()
{
    sucheE = new QLineEdit;
    sucheE->setPlaceholderText(QStringLiteral("Name, oder #Stichwort"));
    sucheE->setAccessibleName(QStringLiteral("Suchbegriff"));
    sucheE->setAccessibleDescription(QStringLiteral("Enter sucht Sender nach Namen, mit # davor nach Stichwort"));
    landCB = new QComboBox;
    landCB->setAccessibleName(QStringLiteral("Land"));
    fillCountries(landCB);
    suchenB = button(QStringLiteral("suchen"), QStringLiteral("suchen"));
    auto* sucheL = new QLabel(QStringLiteral("&Suche:"));
    sucheL->setBuddy(sucheE);
    auto* landL = new QLabel(QStringLiteral("&Land:"));
    landL->setBuddy(landCB);

    ergebnisse = new QTableWidget(0, kColumns);
    ergebnisse->setAccessibleName(QStringLiteral("Ergebnisse"));
    ergebnisse->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Land"), QStringLiteral("Codec"),
                                           QStringLiteral("Bitrate"), QStringLiteral("Stimmen")});
    ergebnisse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ergebnisse->setSelectionBehavior(QAbstractItemView::SelectRows);
    ergebnisse->setSelectionMode(QAbstractItemView::SingleSelection);
    // Otherwise Tab would go from cell to cell and not on to the next control.
    ergebnisse->setTabKeyNavigation(false);
    ergebnisse->verticalHeader()->hide();
    ergebnisse->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    ergebnisse->setWordWrap(false);

    statusL = new QLabel;
    statusL->setAccessibleName(QStringLiteral("Status"));
    weitereB = button(QStringLiteral("weitere"), QStringLiteral("weitere Sender laden"));
    weitereB->setEnabled(false);
    hinzufuegenB = button(QStringLiteral("hinzufügen"), QStringLiteral("Sender zur Senderliste hinzufügen"));
    hinzufuegenB->setEnabled(false);
    schliessenB = button(QStringLiteral("schließen"), QStringLiteral("Senderverzeichnis schließen"));

    auto* oben = new QHBoxLayout;
    // A braced list in a range-for needs one element type, hence the casts; the buttons below
    // share theirs already.
    for (QWidget* w : {static_cast<QWidget*>(sucheL), static_cast<QWidget*>(sucheE), static_cast<QWidget*>(landL),
                       static_cast<QWidget*>(landCB), static_cast<QWidget*>(suchenB)})
        oben->addWidget(w, w == sucheE ? 1 : 0);
    auto* unten = new QHBoxLayout;
    unten->addWidget(statusL, 1);
    for (QWidget* w : {weitereB, hinzufuegenB, schliessenB})
        unten->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(oben);
    layout->addWidget(ergebnisse, 1);
    layout->addLayout(unten);

    // Both widgets of a pair must be in the same window, so this has to follow the layouts. The
    // table leads to "hinzufügen" first, although "weitere" stands to its left.
    setTabOrder(sucheE, landCB);
    setTabOrder(landCB, suchenB);
    setTabOrder(suchenB, ergebnisse);
    setTabOrder(ergebnisse, hinzufuegenB);
    setTabOrder(hinzufuegenB, weitereB);
    setTabOrder(weitereB, schliessenB);
}

void DirectoryDialog::wireControls()
{
    connect(sucheE, &QLineEdit::returnPressed, this, &DirectoryDialog::searchFromStart);
    connect(suchenB, &QPushButton::clicked, this, &DirectoryDialog::searchFromStart);
    connect(weitereB, &QPushButton::clicked, this, &DirectoryDialog::searchMore);
    connect(hinzufuegenB, &QPushButton::clicked, this, &DirectoryDialog::addCurrent);
    // Hiding keeps the results and the query for the next open_().
    connect(schliessenB, &QPushButton::clicked, this, &QDialog::hide);
    connect(ergebnisse, &QTableWidget::cellDoubleClicked, this, &DirectoryDialog::playCurrent);
    new EventFilter(ergebnisse, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The cast is valid only after the type check above. Key_Return is the main key, Key_Enter
        // the one on the keypad.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        playCurrent();
        return true;
    });
    connect(directory_, &StationDirectory::found, this, &DirectoryDialog::showFound);
    connect(directory_, &StationDirectory::failed, this, &DirectoryDialog::showFailed);
}

void DirectoryDialog::open_()
{
    // show() does nothing for a dialog already visible behind others; raise() and activateWindow()
    // bring that one forward.
    show();
    raise();
    activateWindow();
    sucheE->setFocus(Qt::OtherFocusReason);
    sucheE->selectAll();
}

void DirectoryDialog::searchFromStart()
{
    // Copied so that "weitere" continues this query even if the fields are edited in the meantime.
    // The old rows stay until showFound gets the answer for offset 0.
    term_ = sucheE->text();
    country_ = landCB->currentData().toString();
    nextOffset_ = 0;
    statusL->setText(QStringLiteral("suche..."));
    weitereB->setEnabled(false);
    directory_->search(term_, country_, 0);
}

// nextOffset_ moves on only in showFound, so after a failure the same page is asked for again.
void DirectoryDialog::searchMore()
{
    statusL->setText(QStringLiteral("suche..."));
    weitereB->setEnabled(false);
    directory_->search(term_, country_, nextOffset_);
}

void DirectoryDialog::showFound(const QList<DirectoryStation>& stations, int offset, int listed)
{
    if (offset == 0) {
        results_.clear();
        ergebnisse->setRowCount(0);
    }
    // Index of the first station this page adds: with 93 rows already there it is 93, and the
    // cursor goes to that row below.
    const int first = int(results_.size());
    for (const DirectoryStation& s : stations)
        appendRow(s);
    // Counts the entries the directory listed, not those kept: if 100 are listed at offset 0 and
    // 93 are playable, the next page starts at 100. Counting rows would fetch 7 entries twice.
    nextOffset_ = offset + listed;
    // A full page suggests that more follow. If the total ends exactly on a page boundary, one
    // more search lists 0 entries and turns the button off.
    weitereB->setEnabled(listed >= StationDirectory::kPage);
    hinzufuegenB->setEnabled(!results_.isEmpty());
    statusL->setText(results_.isEmpty() ? QStringLiteral("keine Sender gefunden")
                                        : QStringLiteral("%1 Sender").arg(results_.size()));
    if (first < results_.size()) {
        ergebnisse->setCurrentCell(first, kName);
        ergebnisse->setFocus(Qt::OtherFocusReason);
    }
}

void DirectoryDialog::showFailed()
{
    statusL->setText(kUnreachable);
    // After a failed later page "weitere" can try again. For a failed first page the offset is 0
    // and the button stays off.
    weitereB->setEnabled(nextOffset_ > 0);
}

void DirectoryDialog::appendRow(const DirectoryStation& s)
{
    const int row = ergebnisse->rowCount();
    ergebnisse->insertRow(row);
    ergebnisse->setItem(row, kName, cell(s.name));
    ergebnisse->setItem(row, kCountry, cell(s.country));
    ergebnisse->setItem(row, kCodec, cell(s.codec));
    // A bitrate of 0 leaves the cell blank.
    ergebnisse->setItem(row, kBitrate, cell(s.bitrate > 0 ? QString::number(s.bitrate) : QString(), true));
    ergebnisse->setItem(row, kVotes, cell(QString::number(s.votes), true));
    results_.append(s);
}

// The pointer leads into results_ and holds only until that list next changes. Without a current
// row currentRow() is -1.
const DirectoryStation* DirectoryDialog::current() const
{
    const int row = ergebnisse->currentRow();
    return row >= 0 && row < results_.size() ? &results_[row] : nullptr;
}

// Serves both Enter and double click; the click has already made its row the current one.
void DirectoryDialog::playCurrent()
{
    if (const DirectoryStation* s = current())
        emit play(*s);
}

void DirectoryDialog::addCurrent()
{
    if (const DirectoryStation* s = current())
        emit add(*s);
}
