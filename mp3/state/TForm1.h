// The player's main window. It owns every piece of the player's state: the controls, the
// hidden data lists and the module state. Its operations are defined in the subsystem
// folders, one file per concern.
#pragma once

#include "form_environment.h"
#include "playlist/file_list.h"
#include "playback/title_post.h"
#include "playlist/folder_tree.h"
#include "textfile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSystemTrayIcon;
class QTimer;
class QTreeView;
class QTreeWidget;
class HttpGet;
class QTemporaryDir;
class HotKeys;
class PortalShortcuts;
class QDBusConnection;
class SerialWorker;
class InstanceServer;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Width of the three-dimensional border drawn around the client area.
    static constexpr int kFrame = 4;
    static constexpr int kClientWidth = 840;
    static constexpr int kClientHeight = 220;

    explicit TForm1(FormEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    const FormEnvironment& environment() const { return env; }

    // ---- Player state, start-up and shut-down --------------------------------------
    void FormCreate();
    void FormCloseQuery();
    void FormDestroy();
    QString programmversion() const;
    // Colours, fonts and pictures of the window and its controls (mp3/state/form_look.cpp):
    // the window's own background and font come first, before the controls exist.
    void grundaussehen_setzen();
    void aussehen_setzen();

    // ---- Song playback, title line, volume, master mute -----------------------------
    // Transport (mp3/playback/transport.cpp).
    void playsong();
    void bass_kanal_play(std::uint32_t kanal, std::uint8_t status);
    void mp3machpause();
    void PlayBClick();
    void nextsong();
    void lastsong();
    void vorBClick();
    void rueckBClick();
    void trackTimerTimer();
    void lauttimerTimer();
    // Starts songkanal as the song of row i and shows its title line, bitrate and tray tip.
    void song_starten(int i);
    // Shows the Play button's picture: "start" or "stop".
    void playbild_zeigen(const QString& name);
    QString playbild;                 // name of the picture the Play button shows

    // The next song prepared to follow without a gap (mp3/playback/next_song.cpp).
    // The row the song's end steps to, -1 when none would start.
    int naechste_zeile() const;
    // Prepares the next song for what plays now, or lets the prepared one go.
    void naechsten_vorbereiten();
    // The same, once the current event is handled (the playlist's lists agree again).
    void naechsten_planen();
    void naechsten_freigeben();
    void naechsten_oeffnen(const QString& datei);
    // An opened file is back: `anfrage` tells whether it is still the one wanted.
    void naechster_geoeffnet(std::uint32_t anfrage, std::uint32_t kanal);
    // The prepared stream of a file, which then belongs to the caller; 0 when there is none.
    std::uint32_t naechsten_nehmen(const QString& datei);
    // The song ended and the prepared one follows: it becomes the playing song.
    bool naechsten_uebernehmen();
    static void song_ende_sync(std::uint32_t sync, std::uint32_t kanal, const char* data, void* user);
    // Connects the playlist's changes to naechsten_planen, and parts them again.
    void naechsten_beobachten();
    void naechsten_abmelden();
    std::uint32_t naechster_kanal = 0;  // the prepared stream, 0 for none
    QString naechste_datei;             // its file (also one that could not be opened)
    std::uint32_t naechster_nach = 0;   // the song stream it follows
    int naechste_lautstaerke = -1;      // the output volume from its first sample on
    std::uint32_t ende_sync_kanal = 0;  // the song stream that has the end notification
    std::uint32_t naechste_anfrage = 0; // counts the files asked to be opened
    std::unique_ptr<SerialWorker> naechster_oeffner;  // opens them beside the window's thread

    // Seeking and schluss mode (mp3/playback/seeking.cpp).
    void posTBMouseDown();
    void posTBChange();
    void posTBMouseUp();
    // A key on the focused slider seeks as a drag does; the song plays on or stays paused.
    void posTBKeyDown();
    void posTBKeyUp();
    void einfach_weiter_spielen();
    void schlussspielen();
    // A key released in schluss mode: back to the saved place, play on.
    void schluss_loslassen();

    // Title line and bitrate (mp3/playback/title_line.cpp).
    static QString titel_aus_tags(const char* meta);
    static QString zeit_als_text(double sekunden);
    static QString zweistellig(const QString& text);
    static QString bitrate_als_text(std::uint64_t dateilaenge, double sekunden);
    static void titel_sync(std::uint32_t sync, std::uint32_t kanal, const char* data, void* user);
    TitlePost titel_post;             // the newest title on its way to the window's thread
    QString rechtsb(QString text) const;
    QString linksb(QString text) const;
    // Builds the radio line from a meta text and sendername and shows it.
    void radiozeile_zeigen(const QString& titel);
    // Shows a text as the tray icon's tip (its first 64 characters).
    void traytipp_setzen(const QString& text);

    // Volume and loudness levelling (mp3/playback/volume.cpp).
    // Measures the song of a playlist row; false when its file cannot be opened, in which
    // case the row is taken out of the playlist's lists again.
    bool lauttest(int row);
    void lautsetzen();
    void volumeTBChange();
    void leisermachen();
    void lautermachen();
    void radioLautTTimer();

    // Master mute (mp3/playback/master_mute.cpp).
    struct MuteControl;
    int GetMasterMute(int mixer, MuteControl& control);
    void SetMasterMuteValue(bool on);
    // The connection to the sound server's mixer, kept from the first use on; used only on
    // mute_thread.
    std::unique_ptr<MuteControl> mute_control;
    // Mutes or unmutes on mute_thread; 0 or the sound server's error number.
    int mute_schalten(bool on);
    std::unique_ptr<SerialWorker> mute_thread;
    void stumm_schalten(bool flag);
    void mute_timerTimer();

    bool einstellungen_gelesen = false;  // start-up reached the settings (then they are written)
    bool fenster_endet = false;          // the window is being destroyed
    bool engine_offen = false;           // this window initialised the engine

    // ---- Playlist, playlist files, folder tree and file list ------------------------
    // Adding songs (mp3/playlist/song_adding.cpp).
    void neuen_song_eintragen(const QString& pfad);
    void neuen_song_starten();
    void neue_zeile_zeigen();
    void aus_file_list_uebernehmen(int index);
    void alle_eintragen(bool fokus_zum_baum);
    void FileList1Click();
    void alleBClick();
    void DropFileTarget1Drop(const QStringList& namen);
    // Start-up: files dropped on the playlist reach DropFileTarget1Drop from now on.
    void DropFileTarget1_binden();
    static QString anzeigename(const QString& pfad);

    // Editing the playlist (mp3/playlist/playlist_editing.cpp).
    void leerenBClick();
    // Empties the three lists of the playlist; what plays goes on.
    void playlist_listen_leeren();
    void song_aus_listen_entfernen();
    // Moves a row of the three lists to another row; false when either row does not exist.
    bool zeile_verschieben(int von, int nach);
    // Selects a row of the playlist (-1: none).
    void playlist_zeile_waehlen(int row);
    int playlist_zeilen() const;

    // Mouse and keys on the playlist (mp3/playlist/playlist_mouse.cpp).
    void songLBMouseDown(int x, int y);
    void songLBMouseMove(Qt::MouseButtons buttons, int x, int y);
    void songLBMouseUp(int x, int y);
    // True when the key is consumed.
    bool songLBKeyDown(int key, Qt::KeyboardModifiers shift);

    // Playlist files (mp3/playlist/playlist_files.cpp).
    void SLladenClick();
    void SLspeichernClick();
    void playfileladen();
    void playfileschreiben();
    QString playlist_waehlen(bool speichern);
    // Shows the load (speichern false) or save dialog in a folder with a file name; returns
    // the chosen file or "" when cancelled. Tests replace it.
    std::function<QString(bool speichern, const QString& ordner, const QString& datei)> playlist_dialog;
    // Shows the "nicht (mehr) gefunden:" report. Tests replace it.
    std::function<void(const QString&)> meldung_zeigen;

    // Folder tree and file list (mp3/playlist/folder_browsing.cpp).
    void ShellTreeView1Change();
    void ShellTreeView1Click();
    void ShellTreeView1KeyDown(int key, Qt::KeyboardModifiers shift);
    // True when the key is consumed.
    bool FileList1KeyDown(int key, Qt::KeyboardModifiers shift);
    void FileList1Enter();
    void FileList1Exit();
    void sortNameLClick();
    void sortDateLClick();
    // The selected folder's path ("/" for the root); empty when nothing is selected.
    QString baum_pfad() const;
    // Opens the tree down to a folder and selects it; an invalid path raises an error.
    void baum_pfad_setzen(const QString& pfad);
    // Start-up: the tree's top node becomes wurzel_knoten and every entry of ebenen_knoten.
    void baum_knoten_merken();
    // Start-up: letzte_ebene := the level of the tree's first visible node.
    void baum_ebene_merken();
    // Start-up: the file list sorted by date, then by name.
    void dateiliste_sortieren();

    // Deleting a song's file (mp3/playlist/song_deletion.cpp).
    void loesche(int row);
    void jaBClick();
    void neinBClick();
    QString loesch_pfad;              // the file the deletion question names
    QString loesch_name;              // its display name

    QSet<QString> playlist_pfade;     // every path of dateinamenLB, for the duplicate test
    QElapsedTimer playlist_gezeichnet; // since the playlist was last drawn while adding

    // ---- Internet radio --------------------------------------------------------------
    // Station list file (mp3/radio/station_file.cpp).
    void lesesender();
    void schreibesender();
    // Appends one station (name and address as stored) to radiosenderLB and radioLB.
    void sender_anhaengen(const QByteArray& name, const QByteArray& adresse);
    // The stored bytes of a row of radiosenderLB.
    QByteArray sendername_bytes(int row) const;

    // Radio mode and choosing a station (mp3/radio/radio_mode.cpp).
    void MP3_Radio_umschalten(bool verbinden);
    void dasRadioBClick();
    void radiosenderLBClick();
    void m3u_holen(const QString& adresse);
    void HTTPGet1DoneFile(const QString& datei, qint64 groesse);
    void HTTPGet1Error();
    // The selected row of radiosenderLB (-1 when none) and its name as shown (empty then).
    int gewaehlte_zeile() const;
    QString gewaehlter_sender() const;

    // Playing and watching a stream (mp3/radio/radio_play.cpp).
    // Starts connecting sender_url; radio_verbunden plays it once it is buffered.
    void radio_play();
    void radio_verbunden(std::uint32_t kanal, bool ok);
    // Drops a station that is still connecting: its late result is discarded.
    void radio_verbindung_abbrechen();
    // Drops a pending connection and stops the station that plays.
    void radio_anhalten();
    static void radio_bereit(std::uint32_t kanal, bool ok, void* user);
    void radioTTimer();

    // Station list editor (mp3/radio/station_editor.cpp).
    void radioCBDblClick();
    void radiolisteexitBClick();
    void radiolistesaveBClick();
    static void senderzeile_teilen(const QString& zeile, QString& name, QString& adresse);
    static QString leerzeichen_entfernen(const QString& text);
    void radiolisteladenBClick();
    void HTTPGet2DoneFile(const QString& datei, qint64 groesse);
    void HTTPGet2Error();
    // Appends name + " ; " + address to radioRE, remembering the bytes behind the text.
    void editorzeile_anhaengen(const QByteArray& name, const QByteArray& adresse);
    // The bytes a name or address of the editor stands for.
    QByteArray editor_bytes(const QString& text) const;
    QList<std::pair<QString, QByteArray>> editor_texte;  // shown text -> stored bytes
    QHash<QString, QByteArray> editor_zeilen;            // shown line -> its bytes

    // Link panel (mp3/radio/link_panel.cpp).
    void sendertitelLBClick();
    void senderspeichernBClick();
    void senderlisteexitBClick();

    // Private folder of the downloads, made on the first one (its files are deleted after
    // use, the folder with the window).
    QString download_datei(const QString& name) const;
    mutable std::shared_ptr<QTemporaryDir> download_ordner;

    // ---- Settings, single instance, keys, hot keys, tray -----------------------------
    // Settings file mp3.ini (mp3/shell/settings.cpp).
    void leseini();
    bool ini_zeile_lesen();
    void schreibeini();
    void ini_lesen_zeilen();
    void baum_rollen(const QString& beschriftung);
    TextFileReader inidatei;
    QString ini_zeile;                // the line ini_zeile_lesen read last

    // Single instance (mp3/shell/instance.cpp). instanztest and aktivieren run before the
    // window is built (mp3/shell/second_start.h). This player opens its hand-off channel,
    // so that later starts find it.
    void instanzkanal_oeffnen();
    void WMCopyData(const QString& text);
    InstanceServer* instanzkanal = nullptr;

    // Argument intake (mp3/shell/intake.cpp).
    void eingabefeldEChange();
    void song_uebernehmen(const QString& pfad);
    void linkliste_lesen(TextFileReader& datei, bool pls, const QString& basis);
    void link_eintragen(const QString& adresse, const QString& titel);
    void erster_link_spielen(bool& erster_link);
    static QString wert_nach_gleich(const QString& zeile);
    static QString kurzpfad(const QString& pfad);

    // Keys (mp3/shell/keys.cpp). Returns true when the key is consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormKeyUp();
    void tastenvorschau_einrichten();

    // Global hot keys (mp3/shell/hotkeys.cpp; the portal in mp3/shell/portal_shortcuts.cpp).
    void hotkeys_registrieren();
    void hotkeys_freigeben();
    void WMHotKey(std::uint32_t id);
    void portal_hotkeys_anmelden(const QDBusConnection& bus);
    HotKeys* hotkeys = nullptr;
    PortalShortcuts* portal_hotkeys = nullptr;

    // Tray icon and window (mp3/shell/tray.cpp, mp3/shell/window_moving.cpp).
    void TaskbarLClick();
    void TaskBarIcon1Down(Qt::MouseButton button, QPoint cursor);
    void exitBClick();
    void SongLMouseDown(QPoint p);
    void SongLMouseMove(Qt::MouseButtons buttons, QPoint cursor);
    // The window's place as the settings keep it.
    QPoint fenster_position() const;
    void playlisteBClick();
    void fenster_zeigen();
    // Asks "MP3 verlassen?" at a place; true for Yes. Tests replace it.
    std::function<bool(QPoint)> frage_verlassen;
    // Pops up a menu at a screen point. Tests replace it.
    std::function<void(QMenu*, QPoint)> menue_zeigen;

    // ---- Controls (client coordinates as in the window's layout) ---------------------
    QWidget* client = nullptr;  // the 840 x 220 client area inside the border

    QLabel* verL = nullptr;
    QLabel* SongL = nullptr;
    QLabel* bitrateL = nullptr;
    QPushButton* exitB = nullptr;
    QPushButton* rueckB = nullptr;
    QPushButton* PlayB = nullptr;
    QPushButton* vorB = nullptr;
    QSlider* posTB = nullptr;
    QCheckBox* lautanpassenCB = nullptr;
    QSlider* volumeTB = nullptr;
    FolderTree* ShellTreeView1 = nullptr;
    FolderModel* folderModel = nullptr;
    QLabel* sortL = nullptr;
    QLabel* sortNameL = nullptr;
    QLabel* sortDateL = nullptr;
    FileList* FileList1 = nullptr;
    QListWidget* songLB = nullptr;
    QLineEdit* Hilfsanzeige = nullptr;
    QPushButton* alleB = nullptr;
    QPushButton* playlisteB = nullptr;
    QPushButton* leerenB = nullptr;
    QPushButton* dasRadioB = nullptr;
    QLabel* TaskbarL = nullptr;
    QListWidget* radiosenderLB = nullptr;
    QLineEdit* eingabefeldE = nullptr;

    QFrame* senderP = nullptr;
    QListWidget* sendertitelLB = nullptr;
    QPushButton* senderlisteexitB = nullptr;
    QPushButton* senderspeichernB = nullptr;

    QFrame* radioPanel = nullptr;
    QPlainTextEdit* radioRE = nullptr;
    QPushButton* radiolisteladenB = nullptr;
    QPushButton* radiolistesaveB = nullptr;
    QPushButton* radiolisteexitB = nullptr;
    QRadioButton* anhaengenRB = nullptr;
    QRadioButton* ueberschrRB = nullptr;

    QFrame* loeschP = nullptr;
    QLabel* loeschL1 = nullptr;
    QLabel* loeschL = nullptr;
    QLabel* loeschL2 = nullptr;
    QPushButton* jaB = nullptr;
    QPushButton* neinB = nullptr;

    // Data lists that are never shown, row for row with their visible list.
    QStringList dateinamenLB;         // full path of each playlist song
    QStringList LautLB;               // loudness value of each playlist song
    QList<QByteArray> radioLB;        // station addresses, bytes as stored in mp3.snd
    QStringList senderfileLB;         // addresses of the links of a playlist argument

    // Timers.
    QTimer* trackTimer = nullptr;     // 200 ms
    QTimer* lauttimer = nullptr;      // 100 ms
    QTimer* radioT = nullptr;         // 3000 ms, 6000 ms while reconnecting
    QTimer* radioLautT = nullptr;     // 100 ms
    QTimer* mute_timer = nullptr;     // 200 ms
    QTimer* naechster_timer = nullptr; // single shot at once: naechsten_planen

    QSystemTrayIcon* TaskBarIcon1 = nullptr;
    QMenu* PlaylisteMenu = nullptr;
    QAction* SLladen = nullptr;
    QAction* SLspeichern = nullptr;
    HttpGet* HTTPGet1 = nullptr;      // .m3u station addresses
    HttpGet* HTTPGet2 = nullptr;      // the server's station list

    // ---- Module state ------------------------------------------------------------------
    std::uint8_t spielstatus = 1;
    bool radiomodus = false;
    QString sender_url;
    QString sendername;
    QString bitrate_text;
    QString song_text;
    QString playlist_ordner;
    QString playlist_datei;
    QString parameter;
    QString parameter_endung;
    QString programm_ordner;
    QString aktueller_ordner;
    std::uint32_t radiokanal = 0;
    std::uint32_t radio_wartend = 0;     // the station stream still connecting, 0 for none
    std::uint32_t titel_sync_kanal = 0;  // the radio stream that has the title notification
    std::uint32_t songkanal = 0;
    std::array<QPersistentModelIndex, 11> ebenen_knoten;
    QPersistentModelIndex wurzel_knoten;
    std::int32_t lautwert = 0;
    std::int32_t lautstaerke = 0;
    std::int32_t songdauer = 0;
    std::int32_t schluss_merkposition = 0;
    std::int32_t fenster_links = 0;
    std::int32_t fenster_oben = 0;
    std::int32_t songindex = 0;
    std::int32_t radiolaut_schritte = 0;
    std::int32_t verbindungsversuche = 0;
    std::int32_t zeilen_index = 0;
    std::int32_t loesch_index = 0;
    std::int32_t zieh_index = 0;
    std::int32_t zieh_y = 0;
    std::int32_t letzte_ebene = 0;
    std::int32_t maus_x = 0;
    std::int32_t maus_y = 0;
    std::uint32_t schluss_laenge = 0;
    std::uint32_t schluss_start = 0;
    std::uint32_t songlaenge = 0;
    bool zweitstart = false;
    bool radio_beim_start = false;
    bool baum_pfeiltaste = false;
    bool schieben = false;
    bool tasten_schieben = false;  // a key, not the mouse, holds the position slider
    std::int32_t start_lautstaerke = -1;
    std::uint32_t messkanal = 0;      // stream used while a song's loudness is measured
    bool verbindungsproblem = false;
    std::uint32_t radiopegel = 0;
    bool stumm = false;

    // Identifiers of the three global hot keys.
    std::uint32_t hotkey_play = 0;
    std::uint32_t hotkey_leiser = 0;
    std::uint32_t hotkey_lauter = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    // Each subsystem connects its controls' events to its handlers.
    void wirePlayback();
    void wirePlaylist();
    void wireRadio();
    void wireShell();

    FormEnvironment env;
};
