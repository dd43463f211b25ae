// The form in a temporary data folder with a folder of songs (copies of a fixture MP3).
#pragma once

#include "form_fixture.h"
#include "wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class PlaylistTest : public ::testing::Test {
protected:
    // A song in the music folder, copied from a fixture; returns its path.
    QString song(const QString& name, const QString& fixture = QStringLiteral("steps.mp3"))
    {
        const QString path = music.path() + u'/' + name;
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy(fixturePath(fixture), path)) << path.toStdString();
        }
        return path;
    }

    QStringList rows() const
    {
        QStringList names;
        for (int i = 0; i < f.songLB->count(); ++i)
            names.append(f.songLB->item(i)->text());
        return names;
    }

    // Runs the start-up and waits until the player is idle; a player that plays starts
    // every added song only when idle.
    void startPlayer()
    {
        fx.start();
        ASSERT_EQ(f.spielstatus(), Spielstatus::nichts);
    }

    // Adds songs A, B, C, ... named by the letters, and plays the row `playing`.
    void playlistOf(const QString& letters, int playing)
    {
        for (const QChar c : letters)
            f.neuen_song_eintragen(song(QString(c) + QStringLiteral(".mp3")));
        f.playlist_zeile_waehlen(playing);
        f.playsong();
        ASSERT_EQ(f.songindex(), playing);
        ASSERT_EQ(f.spielstatus(), Spielstatus::song);
    }

    void mouse(QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
    {
        const QPoint p(x, y);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, f.songLB->viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(f.songLB->viewport(), &event);
    }

    // Presses on one point of the playlist, moves to another and releases there.
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from.x(), from.y(), Qt::LeftButton);
        mouse(QEvent::MouseMove, to.x(), to.y(), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to.x(), to.y(), Qt::NoButton);
    }

    static int rowY(int row) { return row * 13 + 6; }

    QTemporaryDir music;
    FormFixture fx;
    TForm1& f = fx.form();
};
