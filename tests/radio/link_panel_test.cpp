// The link panel: adding the selected link to the station editor, closing the panel.
#include "form_fixture.h"
#include "radio_test_support.h"

#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

struct LinkPanel : testing::Test {
    FormFixture fx{{}, false};
    // The form keeps its files in programm_ordner; this points it to the fixture's folder before a
    // test saves stations.
    void SetUp() override { fx->programm_ordner = fx.folder(); }

    // Fills the link lists as the argument intake does.
    void links(const QList<std::pair<QString, QString>>& rows)
    {
        // The two lists run in parallel: row 1 of the titles belongs to address 1. They must be
        // cleared and filled together, or a title would be added with another link's address.
        fx->radioState().senderfileLB.clear();
        fx->sendertitelLB->clear();
        for (const auto& [title, address] : rows) {
            fx->sendertitelLB->addItem(title);
            fx->radioState().senderfileLB.append(address);
        }
        fx->senderP->show();
    }
};

TEST_F(LinkPanel, AddingPutsTheSelectedLinkBelowTheStations)
{
    fx->sender_anhaengen("A", "http://a");
    links({{QStringLiteral("One; with semicolon"), QStringLiteral("http://one")},
           {QStringLiteral("Two"), QStringLiteral("http://two")}});
    fx->sendertitelLB->setCurrentRow(1);
    // Each press opens the editor afresh from the station list, then adds the link.
    fx->senderspeichernB->click();
    // The second press discards the editor's text and starts again from A, so Two appears once and
    // not twice.
    fx->senderspeichernB->click();
    EXPECT_FALSE(fx->radioPanel->isHidden());
    EXPECT_EQ(editorLines(fx.form()), (QStringList{QStringLiteral("A ; http://a"), QStringLiteral("Two ; http://two")}));
    // The station list changes on saving; until then the added link exists only in the editor's
    // text.
    EXPECT_EQ(fx->radiosenderLB->count(), 1);  // nothing saved yet

    fx->sendertitelLB->setCurrentRow(0);
    fx->senderspeichernB->click();
    fx->radiolistesaveB->click();
    EXPECT_EQ(shownNames(fx.form()), (QStringList{QStringLiteral("A"), QStringLiteral("One")}));
    EXPECT_EQ(fx->radioState().radioLB.at(1), QByteArray("with semicolon ; http://one"));
    EXPECT_TRUE(fx->senderP->isHidden());
}

TEST_F(LinkPanel, AddingWithoutLinksOnlyOpensTheEditor)
{
    fx->sender_anhaengen("A", "http://a");
    // Without rows there is no selected link, so the editor shows just the saved station.
    links({});
    fx->senderspeichernB->click();
    EXPECT_FALSE(fx->radioPanel->isHidden());
    EXPECT_EQ(editorLines(fx.form()), QStringList{QStringLiteral("A ; http://a")});
}

TEST_F(LinkPanel, ExitHidesThePanelAndKeepsTheLinks)
{
    links({{QStringLiteral("One"), QStringLiteral("http://one")}});
    fx->senderlisteexitB->click();
    EXPECT_TRUE(fx->senderP->isHidden());
    // Closing does not clear the lists, so title and address still match when the panel is shown
    // again.
    EXPECT_EQ(fx->sendertitelLB->count(), 1);
    EXPECT_EQ(fx->radioState().senderfileLB.size(), 1);
}

}  // namespace
