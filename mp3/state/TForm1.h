// The player's main window. It owns every piece of the player's state: the controls, the
// hidden data lists and the module state. Its operations are defined in the subsystem
// folders, one file per concern.
//
// Thread contract of the window:
// - Every member of TForm1 and of its state structs is touched on the window's thread only:
//   control events, timers, the hand-off channel, and the results that come back below.
// - The window's thread never waits on the network, the sound server, or a file that may
//   block (a FIFO, a slow disk), and runs no work that grows with what the outside sends.
//   Such work runs beside it: on a SerialWorker the part owns (the next song's opening, the
//   master mute, the folder tree's reads, the songs' loudness), on the engine's own threads, or on a download's.
//   The master mute's switch alone is waited for, a moment and bounded.
// - Results come back as events on the window's thread, never as direct calls:
//   - the engine's news (a title, a song's end, a station ready or failed, the sound server
//     lost or back, an opened next song) only through EngineBridge
//     (mp3/playback/engine_bridge.h), whose signals the parts subscribe to; no engine
//     callback is given the window;
//   - a worker's result by QMetaObject::invokeMethod(..., Qt::QueuedConnection) on an object
//     of the window's, carrying a request or generation number that the receiver compares
//     with the newest, so that an answer to an older request is dropped (and what it holds
//     freed).
// - Nothing lets pending events run inside a handler. Work that grows with what the user or
//   the outside gives (a playlist file, the button "alle", a drop) is done in slices from the
//   event loop (mp3/shell/intake_queue.h); a song's loudness is measured on the playback's
//   measuring worker.
// - Teardown (FormCloseQuery, the destructor): the bridge is closed first, so that no news
//   and no late result reaches the window; queued work is dropped, and every stream the
//   window made is freed, whether or not it opened the engine.
#pragma once

#include "form_environment.h"
#include "play_state.h"
#include "playlist/file_list.h"
#include "playlist/playlist_rows.h"
#include "playlist/folder_tree.h"
#include "textfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
class DirectoryDialog;
struct DirectoryStation;
struct MuteAnswer;
class QTemporaryDir;
class HotKeys;
class PortalShortcuts;
class QDBusConnection;
class SerialWorker;
class InstanceServer;
class IntakeQueue;
class LinkListReader;
class EngineBridge;
struct MuteControl;
struct PlaybackState;
struct PlaylistState;
struct RadioState;
struct ShellState;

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

    // ---- What each subsystem offers the others to read ---------------------------------
    // Playback.
    Spielstatus spielstatus() const;
    std::uint32_t songkanal() const;
    std::uint32_t songlaenge() const;  // the song's length in bytes
    std::int32_t start_lautstaerke() const;  // the output volume the player found at start
    bool tonausgabe_fehlt() const;  // the sound server is not reached: nothing is heard until it is back
    // The engine's news on the window's thread (mp3/playback/engine_bridge.h): subscribe to it.
    EngineBridge& engineBridge() const;

    // Playlist.
    const PlaylistRows& playlist() const;
    int songindex() const;  // the row of the song last started
    void playlist_laut_setzen(int row, const QString& wert);
    void playlist_zeile_entfernen(int row);
    QString aktueller_ordner() const;  // the folder tree's folder as the settings keep it
    QString playlist_ordner() const;   // where the playlist dialogs open

    // Radio.
    bool radiomodus() const;
    std::uint32_t radiokanal() const;
    QString sendername() const;       // of the station that plays
    QString verbindungsname() const;  // of the station at sender_url, which a connection opens
    QString sender_url() const;
    QString spielende_url() const;    // of the station that plays

    // ---- Player state, start-up and shut-down --------------------------------------
    void FormCreate();
    // What the window's first picture does not need, done once it is painted: the tray icon.
    void nach_erstem_bild();
    // The tray icon, made at its first use (its making asks the session bus for a tray).
    QSystemTrayIcon* trayicon();
    // The engine's start is still waited for (a sound server that does not answer yet): its
    // failure is reported when it comes.
    bool tonausgabe_startet() const { return tonausgabe_start_offen; }
    void FormCloseQuery();
    void FormDestroy();
    // The session ends (a signal, the session manager): what the X button does, with errors
    // written to standard error, as no one is there to answer a message; then the event loop
    // ends with code 0. Does only the latter once the window has ended already.
    void sitzung_beenden();
    // What the X button does, with errors on standard error; nothing once the window has ended.
    void ende_ohne_rueckfrage();
    // The session manager asks for the data to be saved: the settings are written.
    void einstellungen_sichern();
    // The machine goes to sleep (true) or woke up (false).
    void schlaf_geaendert(bool schlaeft);
    QString programmversion() const;
    bool engine_offen() const { return engine_ist_offen; }  // this window initialised the engine

    // ---- Song playback, title line, volume, master mute -----------------------------
    // Transport (mp3/playback/transport.cpp).
    void playsong();
    void bass_kanal_play(std::uint32_t kanal, Spielstatus status);
    void mp3machpause();
    void PlayBClick();
    void vorBClick();
    void rueckBClick();
    void trackTimerTimer();

    // The next song prepared to follow without a gap (mp3/playback/next_song.cpp).
    // The song ended and the prepared one follows: it becomes the playing song.
    bool naechsten_uebernehmen();

    // Seeking and schluss mode (mp3/playback/seeking.cpp).
    void posTBMouseDown();
    void posTBChange();
    void posTBMouseUp();
    void schlussspielen();
    // A key released in schluss mode: back to the saved place, play on.
    void schluss_loslassen();

    // Title line and bitrate (mp3/playback/title_line.cpp).
    static QString titel_aus_tags(const char* meta);
    static QString zeit_als_text(double sekunden);
    static QString zweistellig(const QString& text);
    static QString bitrate_als_text(std::uint64_t dateilaenge, double sekunden);
    QString rechtsb(QString text) const;
    QString linksb(QString text) const;
    // Builds the radio line from a meta text and sendername and shows it; a station's title
    // still held back by radiotitel_anbieten is dropped.
    void radiozeile_zeigen(const QString& titel);
    // A station sent a new title (a meta text): shown on the radio line and in the tray tip,
    // at most about ten a second. Titles that come faster are held, and the newest is shown
    // when its turn comes, unless the line shows something else by then.
    void radiotitel_anbieten(const QString& titel);

    // Volume and loudness levelling (mp3/playback/volume.cpp).
    // Measures the song of a playlist row marked "x" beside the window's thread; its value
    // replaces the "x" when it comes back. A song whose file cannot be opened is taken out.
    void lauttest(int row);
    void leisermachen();
    void lautermachen();

    // Master mute (mp3/playback/master_mute.cpp).
    void SetMasterMuteValue(bool on);

    // ---- Playlist, playlist files, folder tree and file list ------------------------
    // Adding songs (mp3/playlist/song_adding.cpp).
    // `ereignisse`: pending events run once the row is added (false: the caller adds many
    // rows in slices and lets events run between them).
    void neuen_song_eintragen(const QString& pfad);
    void aus_file_list_uebernehmen(int index);
    void alle_eintragen(bool fokus_zum_baum);
    // Adds the songs in slices from the event loop (the button "alle", a drop).
    void songs_eintragen(const QStringList& pfade);
    void FileList1Click();
    void DropFileTarget1Drop(const QStringList& namen);
    static QString anzeigename(const QString& pfad);

    // Editing the playlist (mp3/playlist/playlist_editing.cpp).
    void leerenBClick();
    // Empties the three lists of the playlist; what plays goes on.
    void playlist_listen_leeren();
    void song_aus_listen_entfernen();
    // Selects a row of the playlist (-1: none).
    void playlist_zeile_waehlen(int row);

    // Playlist files (mp3/playlist/playlist_files.cpp).
    void playfileladen();
    void playfileschreiben();
    // Shows the load (speichern false) or save dialog in a folder with a file name; returns
    // the chosen file or "" when cancelled. Tests replace it.
    std::function<QString(bool speichern, const QString& ordner, const QString& datei)> playlist_dialog;
    // Shows the "nicht (mehr) gefunden:" report. Tests replace it.
    std::function<void(const QString&)> meldung_zeigen;

    // Folder tree and file list (mp3/playlist/folder_browsing.cpp).
    void ShellTreeView1Click();
    void FileList1Enter();
    void FileList1Exit();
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

    // ---- Internet radio --------------------------------------------------------------
    // Station list file (mp3/radio/station_file.cpp).
    void lesesender();
    void schreibesender();
    // Appends one station (name and address as stored) to radiosenderLB and radioLB.
    void sender_anhaengen(const QByteArray& name, const QByteArray& adresse);
    // The stored bytes of a row of radiosenderLB.
    QByteArray sendername_bytes(int row) const;

    // Radio mode and choosing a station (mp3/radio/radio_mode.cpp).
    void dasRadioBClick();
    void radiosenderLBClick();
    // Connects again the station that played last (of the list, the link panel or the
    // directory), by its address and under its name.
    void sender_wieder_verbinden();

    // Playing and watching a stream (mp3/radio/radio_play.cpp).
    // `fehler`: the engine's error code of a failed connection (0: none).
    void radio_verbunden(std::uint32_t kanal, bool ok, int fehler = 0);
    void radioTTimer();

    // Station list editor (mp3/radio/station_editor.cpp).
    void radioCBDblClick();
    static void senderzeile_teilen(const QString& zeile, QString& name, QString& adresse);
    static QString leerzeichen_entfernen(const QString& text);

    // Station directory (mp3/radio/senderverzeichnis.cpp): shows its dialog, made on the first
    // call.
    void senderverzeichnis_oeffnen();

    // Private folder of the downloads, made on the first one (its files are deleted after
    // use, the folder with the window).
    QString download_datei(const QString& name) const;

    // ---- Settings, single instance, keys, hot keys, tray -----------------------------
    // Settings file mp3.ini (mp3/shell/settings.cpp).
    void schreibeini();

    // Single instance (mp3/shell/instance.cpp). instanztest and aktivieren run before the
    // window is built (mp3/shell/second_start.h). This player opens its hand-off channel,
    // so that later starts find it.
    void WMCopyData(const QString& text);

    // Global hot keys (mp3/shell/hotkeys.cpp; the portal in mp3/shell/portal_shortcuts.cpp).
    void hotkeys_freigeben();
    void portal_hotkeys_anmelden(const QDBusConnection& bus);

    // Tray icon and window (mp3/shell/tray.cpp, mp3/shell/window_moving.cpp).
    void TaskbarLClick();
    void TaskBarIcon1Down(Qt::MouseButton button, QPoint cursor);
    void exitBClick();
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
    QPushButton* senderverzeichnisB = nullptr;
    DirectoryDialog* senderverzeichnisD = nullptr;  // made when first opened

    QFrame* loeschP = nullptr;
    QLabel* loeschL1 = nullptr;
    QLabel* loeschL = nullptr;
    QLabel* loeschL2 = nullptr;
    QPushButton* jaB = nullptr;
    QPushButton* neinB = nullptr;

    // Timers.
    QTimer* trackTimer = nullptr;     // 200 ms
    QTimer* lauttimer = nullptr;      // 100 ms
    QTimer* radioT = nullptr;         // 3000 ms, 6000 ms while reconnecting
    QTimer* radioLautT = nullptr;     // 100 ms
    QTimer* mute_timer = nullptr;     // 200 ms
    QTimer* naechster_timer = nullptr; // single shot at once: naechsten_planen

    QSystemTrayIcon* TaskBarIcon1 = nullptr;  // made by trayicon()
    QString traytipp;                          // its tip, held until it is made
    QMenu* PlaylisteMenu = nullptr;
    QAction* SLladen = nullptr;
    QAction* SLspeichern = nullptr;
    HttpGet* HTTPGet1 = nullptr;      // .m3u station addresses
    HttpGet* HTTPGet2 = nullptr;      // the server's station list

    // The folder of mp3.ini and mp3.snd.
    QString programm_ordner;

    // Each subsystem's state. Its struct is known where its header is included: in the
    // subsystem's own folder, the form's construction, and tests.
    PlaybackState& playbackState() const { return *playback_; }
    PlaylistState& playlistState() const { return *playlist_; }
    RadioState& radioState() const { return *radio_; }
    ShellState& shellState() const { return *shell_; }

signals:
    // What plays or how it plays changed, or what the title line shows: a start, a pause, a
    // stop, an end, a seek, schluss mode, the mode, a station's title, the sound server lost
    // or back. Emitted on the window's thread; whoever shows the player's state elsewhere
    // (the media control) reads it anew. Changes of the volume slider and of the playlist's
    // and station list's rows and selection are read from those controls' own signals.
    void zustand_geaendert();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The operations below are called only by the form's own parts.

    // ---- What each subsystem offers the others to do -----------------------------------
    // Playback.
    // Start-up: the output volume found becomes the slider's and the player's volume.
    void lautstaerke_uebernehmen();
    // Plays a connected station with the station's loudness.
    void station_abspielen(std::uint32_t kanal);
    // The level follower adjusts the station's volume from now on.
    void radiopegel_verfolgen();
    // Shows the song's title line, tray tip and bitrate again.
    void songzeile_zeigen();
    // The play hot key: a second press within the mute timer's time mutes.
    void playtaste_gedrueckt();
    // The window goes: the engine's news stop, the next song's opening is dropped, the master
    // mute's worker ends, and the streams the window made are freed.
    void wiedergabe_helfer_beenden();
    // The same without the master mute's worker: the close request, before the engine goes.
    void wiedergabe_loslassen();
    // The window's parts take the engine's news from the bridge (mp3/playback/playback_wiring.cpp).
    void bruecke_abonnieren();
    // The song's end, as the engine heard it.
    void song_zu_ende(std::uint32_t kanal);
    // Start-up: the engine tells the window from now on when the sound server is lost and
    // when it is back (before BASS_Init, so that no change is missed).
    void tonausgabe_beobachten();
    // The sound server is lost (the title line says so) or back (what played goes on).
    void tonausgabe_geaendert(bool verbunden);
    // Start-up: the engine connects to the sound server beside the window's thread; its
    // result is taken at once when it is there, otherwise when it comes.
    void tonausgabe_starten();
    void tonausgabe_gestartet(bool ok, int fehler);
    // What starts, renews and frees the engine beside the window's thread; made when first needed.
    EngineStart& engine_start();

    // Playlist.
    void songindex_setzen(int row);
    // The Delete key: the selected row leaves the playlist, or with Shift its file is offered
    // for deletion.
    void entfernen_taste(bool datei_loeschen);
    void aktueller_ordner_setzen(const QString& ordner);
    void playlist_ordner_setzen(const QString& ordner);

    // Radio.
    // The link panel's links.
    void links_leeren();
    void link_eintragen(const QString& adresse, const QString& titel);
    // Removes the downloads' folder.
    void downloads_entfernen();
    // A station meant to play lets its connection go (nothing can be heard: no sound server,
    // the machine goes to sleep); the watchdog waits meanwhile. Reconnected at once by
    // radio_wieder_verbinden.
    void radio_loslassen();
    void radio_wieder_verbinden();

    // Shell.
    // Start-up: the program's argument is kept, and later taken in (or the radio started, as
    // the settings ask).
    void startargument_merken();
    void startargument_uebernehmen();
    // At the end, the settings are written when start-up read them and this is the first
    // player.
    void ini_beim_ende_schreiben();

    // ---- Player state, start-up and shut-down --------------------------------------
    // Colours, fonts and pictures of the window and its controls (mp3/state/form_look.cpp):
    // the window's own background and font come first, before the controls exist.
    void grundaussehen_setzen();
    void aussehen_setzen();

    // ---- Song playback, title line, volume, master mute -----------------------------
    // Transport (mp3/playback/transport.cpp).
    void nextsong();
    void lastsong();
    void lauttimerTimer();
    // Starts songkanal as the song of row i and shows its title line, bitrate and tray tip.
    void song_starten(int i);
    // A song's file does not play: logged, and the cause shown.
    void song_fehler_melden(const QString& datei, int fehler);
    // Shows the Play button's picture: "start" or "stop".
    void playbild_zeigen(const QString& name);
    // The position slider's place for where the song is now; none when its stream has none.
    std::optional<int> reglerstand() const;
    // Moves the position slider to a place; while the window is not to be seen, the place is
    // held for the window's return.
    void regler_zeigen(int wert);
    // The window is neither hidden into the tray nor minimised.
    bool fenster_zu_sehen() const;
    // The window shows again: the position slider goes where the song is.
    void fenster_wieder_zu_sehen();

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
    // Connects the playlist's changes to naechsten_planen, and parts them again.
    void naechsten_beobachten();
    void naechsten_abmelden();

    // Seeking and schluss mode (mp3/playback/seeking.cpp).
    // A key on the focused slider seeks as a drag does; the song plays on or stays paused.
    void posTBKeyDown();
    void posTBKeyUp();
    void einfach_weiter_spielen();
    // The song was moved to another place: the bridge tells the subscribers.
    void positionssprung_melden();

    // Title line and bitrate (mp3/playback/title_line.cpp).
    // Shows a text as the tray icon's tip (its first 64 characters), with the cause of the
    // last failure on a line of its own.
    void traytipp_setzen(const QString& text);
    // Shows the radio line of a meta text and sendername, and its tray tip.
    void radiozeile_setzen(const QString& titel);
    // The German cause of a failure that concerns the title line: its tool tip and a line of
    // the tray tip; "" when what plays started well.
    void ursache_zeigen(const QString& ursache);

    // Volume and loudness levelling (mp3/playback/volume.cpp).
    void lautsetzen();
    void volumeTBChange();
    void radioLautTTimer();

    // Master mute (mp3/playback/master_mute.cpp).
    int GetMasterMute(int mixer, MuteControl& control);
    // Mutes or unmutes on mute_thread; 0 or the sound server's error number.
    int mute_schalten(bool on);
    // Asks mute_thread for a switch (none without a sound server); its answer is taken by
    // mute_antwort_nehmen, which waits for it only a moment and raises its failure.
    std::shared_ptr<MuteAnswer> mute_anfragen(bool on);
    void mute_antwort_nehmen(const std::shared_ptr<MuteAnswer>& answer);
    // The start-up's unmute: asked for as the start-up begins, its answer taken at its step.
    void start_entstummung_anfragen();
    void start_entstummung_nehmen();
    void stumm_schalten(bool flag);
    void mute_timerTimer();

    // ---- Playlist, playlist files, folder tree and file list ------------------------
    // Adding songs (mp3/playlist/song_adding.cpp).
    void neuen_song_starten();
    // The values measured meanwhile reach their rows; one, measured (none: its file does not
    // open), reaches the row of its song.
    void gemessene_uebernehmen();
    void laut_gemessen(const QString& datei, std::optional<std::int64_t> wert);
    void ungemessen_entfernen(int row);
    void alleBClick();
    // Start-up: files dropped on the playlist reach DropFileTarget1Drop from now on.
    void DropFileTarget1_binden();

    // Editing the playlist (mp3/playlist/playlist_editing.cpp).
    // Moves a row of the three lists to another row; false when either row does not exist.
    bool zeile_verschieben(int von, int nach);

    // Mouse and keys on the playlist (mp3/playlist/playlist_mouse.cpp).
    void songLBMouseDown(int x, int y);
    void songLBMouseMove(Qt::MouseButtons buttons, int x, int y);
    void songLBMouseUp(int x, int y);
    // True when the key is consumed.
    bool songLBKeyDown(int key, Qt::KeyboardModifiers shift);
    // The keys for what only the mouse does on the playlist: Ctrl+Up and Ctrl+Down move the
    // selected row, Ctrl+Delete removes it, the menu key and Shift+F10 open the playlist menu.
    bool songLB_maustaste(int key, Qt::KeyboardModifiers shift);

    // Playlist files (mp3/playlist/playlist_files.cpp).
    void SLladenClick();
    void SLspeichernClick();
    QString playlist_waehlen(bool speichern);

    // Folder tree and file list (mp3/playlist/folder_browsing.cpp).
    void ShellTreeView1Change();
    void ShellTreeView1KeyDown(int key, Qt::KeyboardModifiers shift);
    // True when the key is consumed.
    bool FileList1KeyDown(int key, Qt::KeyboardModifiers shift);
    void sortNameLClick();
    void sortDateLClick();

    // Deleting a song's file (mp3/playlist/song_deletion.cpp).
    void jaBClick();
    void neinBClick();

    // ---- Internet radio --------------------------------------------------------------
    // Radio mode and choosing a station (mp3/radio/radio_mode.cpp).
    void MP3_Radio_umschalten(bool verbinden);
    void m3u_holen(const QString& adresse);
    void HTTPGet1DoneFile(const QString& datei, qint64 groesse);
    void HTTPGet1Error();
    // A download failed: logged with its address and cause, and the cause shown.
    void download_fehler_melden(const HttpGet& download, const char* was);
    // The selected row of radiosenderLB (-1 when none) and its name as shown (empty then).
    int gewaehlte_zeile() const;
    QString gewaehlter_sender() const;

    // Playing and watching a stream (mp3/radio/radio_play.cpp).
    // Starts connecting sender_url; radio_verbunden plays it once it is buffered.
    void radio_play();
    // Drops a station that is still connecting: its late result is discarded.
    void radio_verbindung_abbrechen();
    // Drops a pending connection and stops the station that plays.
    void radio_anhalten();
    // A station does not play: logged (once while it repeats), and the cause shown.
    void radio_fehler_melden(const char* was, int fehler);
    // The watchdog's reconnection: the engine is renewed beside the window's thread, then
    // radio_engine_erneuert connects the station.
    void radio_engine_erneuern();
    void radio_engine_erneuert();

    // Station list editor (mp3/radio/station_editor.cpp).
    void radiolisteexitBClick();
    void radiolistesaveBClick();
    void radiolisteladenBClick();
    void HTTPGet2DoneFile(const QString& datei, qint64 groesse);
    void HTTPGet2Error();
    // Appends name + " ; " + address to radioRE, remembering the bytes behind the text.
    void editorzeile_anhaengen(const QByteArray& name, const QByteArray& adresse);
    // The bytes a name or address of the editor stands for.
    QByteArray editor_bytes(const QString& text) const;

    // Station directory (mp3/radio/senderverzeichnis.cpp).
    void verzeichnis_sender_spielen(const DirectoryStation& sender);
    void verzeichnis_sender_hinzufuegen(const DirectoryStation& sender);

    // Link panel (mp3/radio/link_panel.cpp).
    void sendertitelLBClick();
    void senderspeichernBClick();
    void senderlisteexitBClick();

    // ---- Settings, single instance, keys, hot keys, tray -----------------------------
    // Settings file mp3.ini (mp3/shell/settings.cpp).
    void leseini();
    bool ini_zeile_lesen();
    void ini_lesen_zeilen();
    void baum_rollen(const QString& beschriftung);

    // Single instance (mp3/shell/instance.cpp). instanztest and aktivieren run before the
    // window is built (mp3/shell/second_start.h). This player opens its hand-off channel,
    // so that later starts find it.
    void instanzkanal_oeffnen();

    // Argument intake (mp3/shell/intake.cpp).
    void eingabefeldEChange();
    void song_uebernehmen(const QString& pfad);
    void linkliste_lesen(const QString& datei, bool pls);
    void linkzeile_lesen(LinkListReader& leser, const QByteArray& zeile, bool& erster_link);
    void erster_link_spielen(bool& erster_link);
    // Reading playlist files in turns, beside the window (made on first use).
    IntakeQueue& einlesen();
    static QString wert_nach_gleich(const QString& zeile);
    static QString kurzpfad(const QString& pfad);

    // Keys (mp3/shell/keys.cpp). Returns true when the key is consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormKeyUp();
    void tastenvorschau_einrichten();

    // Global hot keys (mp3/shell/hotkeys.cpp; the portal in mp3/shell/portal_shortcuts.cpp).
    void hotkeys_registrieren();
    void WMHotKey(std::uint32_t id);

    // Tray icon and window (mp3/shell/tray.cpp, mp3/shell/window_moving.cpp).
    void SongLMouseDown(QPoint p);
    void SongLMouseMove(Qt::MouseButtons buttons, QPoint cursor);
    // The window's place as the settings keep it.
    QPoint fenster_position() const;
    // Start-up: the window goes to the place the settings keep.
    void fenster_platzieren();
    void playlisteBClick();

    // ---- The form's construction ----------------------------------------------------------
    void createControls();
    // Each subsystem connects its controls' events to its handlers.
    void wirePlayback();
    void wirePlaylist();
    void wireRadio();
    void wireShell();
    // What a screen reader reads of the controls (mp3/state/accessible_names.cpp), and the
    // keyboard's way to each of them (mp3/state/keyboard_access.cpp).
    void namen_setzen();
    void tastatur_einrichten();

    FormEnvironment env;
    std::unique_ptr<PlaybackState> playback_;
    std::unique_ptr<PlaylistState> playlist_;
    std::unique_ptr<RadioState> radio_;
    std::unique_ptr<ShellState> shell_;
    bool fenster_endet = false;  // the window is being destroyed
    bool engine_ist_offen = false;  // this window initialised the engine
    bool tonausgabe_start_offen = false;  // the engine's start has not reported yet
};
