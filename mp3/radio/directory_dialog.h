// The dialog "Senderverzeichnis": searches the station directory by name or tag and country,
// lists what it finds, plays a result (Enter, double click) or adds it to the station list.
// It stays open for more.
#pragma once

#include "radio/directory_station.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class StationDirectory;

class DirectoryDialog : public QDialog {
    Q_OBJECT

public:
    static const QString kUnreachable;

    // root: the directory's server (empty: the directory's own); agent: the User-Agent.
    DirectoryDialog(const QString& root, const QByteArray& agent, QWidget* parent = nullptr);

    // Shows the dialog, raised, with the focus in the search field.
    void open_();
    StationDirectory& directory() const { return *directory_; }
    const QList<DirectoryStation>& results() const { return results_; }

    QLineEdit* sucheE = nullptr;
    QComboBox* landCB = nullptr;
    QPushButton* suchenB = nullptr;
    QTableWidget* ergebnisse = nullptr;
    QLabel* statusL = nullptr;
    QPushButton* weitereB = nullptr;
    QPushButton* hinzufuegenB = nullptr;
    QPushButton* schliessenB = nullptr;

signals:
    void play(const DirectoryStation& station);
    void add(const DirectoryStation& station);

private:
    void createControls();
    void wireControls();
    void searchFromStart();
    void searchMore();
    void showFound(const QList<DirectoryStation>& stations, int offset, int listed);
    void showFailed();
    void appendRow(const DirectoryStation& station);
    // The result of the current row; nullptr when none is.
    const DirectoryStation* current() const;
    void playCurrent();
    void addCurrent();

    StationDirectory* directory_ = nullptr;
    QList<DirectoryStation> results_;
    QString term_;
    QString country_;
    int nextOffset_ = 0;
};
