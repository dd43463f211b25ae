// The playlist's rows: the shown list and, row for row, each song's path and loudness value
// ("x" while it is measured), with the set of paths for the duplicate test. They change only
// through the operations here, which keep the three lists and the set in step.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QListWidget;

class PlaylistRows {
public:
    // The list that shows the rows; set once, when the controls exist.
    void anzeigen_in(QListWidget* liste) { liste_ = liste; }

    int count() const;
    // A song's path and loudness value; empty for a row that does not exist (or, for the
    // value, a row still being added).
    QString pfad(int row) const;
    QString laut(int row) const;
    // The shown text of a row; empty when it does not exist.
    QString text(int row) const;
    bool enthaelt(const QString& pfad) const { return pfad_menge_.contains(pfad); }
    int zeile_von(const QString& pfad) const { return int(pfade_.indexOf(pfad)); }
    const QStringList& pfade() const { return pfade_; }
    const QStringList& lautwerte() const { return lautwerte_; }
    // A row is complete once its loudness value is there; until then its song is being added.
    bool vollstaendig(int row) const { return row >= 0 && row < lautwerte_.size(); }

    // Adding is two steps: the row is shown with its path, then its loudness value completes it.
    void anhaengen(const QString& pfad, const QString& name);
    void laut_anhaengen(const QString& wert);
    void laut_setzen(int row, const QString& wert);
    void entfernen(int row);
    // Moves a complete row to another complete row; false when either is not one.
    bool verschieben(int von, int nach);
    void leeren();

private:
    QListWidget* liste_ = nullptr;
    QStringList pfade_;
    QStringList lautwerte_;
    QSet<QString> pfad_menge_;
};
