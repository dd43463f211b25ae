/*
 * Carries out the changes to the playlist's rows. A new row enters the list widget, the path list
 * and the path set together, and its loudness value follows in a second call, so the value list
 * may be shorter than the others and its length tells which rows are complete. The widget must be
 * set before use, since it is not checked.
 */
#include "playlist/playlist_rows.h"

#include <QListWidget>

int PlaylistRows::count() const { return liste_->count(); }

QString PlaylistRows::pfad(int row) const { return pfade_.value(row); }

QString PlaylistRows::laut(int row) const { return lautwerte_.value(row); }

QString PlaylistRows::text(int row) const
{
    const QListWidgetItem* item = row >= 0 ? liste_->item(row) : nullptr;
    return item ? item->text() : QString();
}

void PlaylistRows::anhaengen(const QString& pfad, const QString& name)
{
    pfade_.append(pfad);
    pfad_menge_.insert(pfad);
    liste_->addItem(name);
}

void PlaylistRows::laut_anhaengen(const QString& wert)
{
    // With three paths and three values a further value is ignored, so there are not more values
    // than rows.
    if (lautwerte_.size() < pfade_.size())
        lautwerte_.append(wert);
}

void PlaylistRows::laut_setzen(int row, const QString& wert)
{
    if (vollstaendig(row))
        lautwerte_[row] = wert;
}

void PlaylistRows::entfernen(int row)
{
    if (row < 0 || row >= liste_->count())
        return;
    // takeItem() hands the item over to the caller, who has to delete it.
    delete liste_->takeItem(row);
    const QString pfad = pfade_.takeAt(row);
    if (!pfade_.contains(pfad))  // a path given twice stays in the set while a row has it
        pfad_menge_.remove(pfad);
    // A row still being added has no value to remove.
    if (row < lautwerte_.size())
        lautwerte_.removeAt(row);
}

bool PlaylistRows::verschieben(int von, int nach)
{
    const int rows = liste_->count();
    if (von < 0 || von >= rows || nach < 0 || nach >= rows || !vollstaendig(von) || !vollstaendig(nach))
        return false;
    // The target counts after the row is taken out: moving 1 to 3 in A B C D gives A C D B. move()
    // on the two string lists counts the same way, which keeps them in step.
    liste_->insertItem(nach, liste_->takeItem(von));
    pfade_.move(von, nach);
    lautwerte_.move(von, nach);
    return true;
}

void PlaylistRows::leeren()
{
    liste_->clear();
    pfade_.clear();
    lautwerte_.clear();
    pfad_menge_.clear();
}
