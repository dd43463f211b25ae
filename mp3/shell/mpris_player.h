// The org.mpris.MediaPlayer2.Player interface: the transport buttons, the position and
// volume sliders and the argument intake, reached from the desktop.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisService;

// Qt exports the slots and properties under their C++ names, and the hand-written introspection
// text is what a client is told about them. A renamed slot or a changed parameter type therefore
// has to be changed in both places: qlonglong is "x", QDBusObjectPath "o", double "d", QVariantMap
// "a{sv}". The properties have no NOTIFY signal; MprisService::refresh() builds PropertiesChanged
// itself from two snapshots.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    // Written out so that Position is marked as a property whose changes are not signalled.
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.mpris.MediaPlayer2.Player\">\n"
                "    <method name=\"Next\"/>\n"
                "    <method name=\"Previous\"/>\n"
                "    <method name=\"Pause\"/>\n"
                "    <method name=\"PlayPause\"/>\n"
                "    <method name=\"Stop\"/>\n"
                "    <method name=\"Play\"/>\n"
                "    <method name=\"Seek\"><arg name=\"Offset\" type=\"x\" direction=\"in\"/></method>\n"
                "    <method name=\"SetPosition\">\n"
                "      <arg name=\"TrackId\" type=\"o\" direction=\"in\"/>\n"
                "      <arg name=\"Position\" type=\"x\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"OpenUri\"><arg name=\"Uri\" type=\"s\" direction=\"in\"/></method>\n"
                "    <signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>\n"
                "    <property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Rate\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"Metadata\" type=\"a{sv}\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" value=\"QVariantMap\"/>\n"
                "    </property>\n"
                "    <property name=\"Volume\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"Position\" type=\"x\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n"
                "    </property>\n"
                "    <property name=\"MinimumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"MaximumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"CanGoNext\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPlay\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPause\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanSeek\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanControl\" type=\"b\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n"
                "    </property>\n"
                "  </interface>\n")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // MprisService creates the adaptor on the heap in its constructor, before the object is
    // registered on the bus, and keeps only a plain pointer to it.
    explicit MprisPlayerAdaptor(MprisService* service);

    QString playbackStatus() const;
    // MinimumRate and MaximumRate read this getter too, so a client sees a range of 1.0 to 1.0. A
    // write to Rate is accepted and leaves it at 1.0.
    double rate() const { return 1.0; }
    // The player plays at one speed only.
    void setRate(double) {}
    QVariantMap metadata() const;
    // The change signal carries the slider value divided by 100, so 55 is announced as 0.55; a
    // read of the property has to use the same scale.
    double volume() const;
    // Moves the volume slider: 0.2..1.0 stand for its 20..100.
    void setVolume(double value);
    // In microseconds, so 90 seconds is 90000000. Its changes are not announced: a client counts
    // on by itself from the last value and corrects itself on Seeked.
    qlonglong position() const;
    // MprisView::snapshot() works out CanGoNext to CanSeek for the change signal. These getters
    // must follow the same rules, or a client that reads a property gets another answer than the
    // one it was sent.
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    // Constant, which is why the introspection text marks it as not signalled and
    // mprisChangedProperties() leaves it out.
    bool canControl() const { return true; }

public Q_SLOTS:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong Offset);
    // Position is absolute, while Seek takes an offset from the current place. TrackId names the
    // track the client had in view; ids contain the stream handle, so an id kept from an earlier
    // stream differs from the current one.
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

Q_SIGNALS:
    // MprisService emits this from outside the class, after a move it was told of or a jump it
    // found. Qt relays an adaptor's signal to the bus.
    void Seeked(qlonglong Position);

private:
    // Runs a window operation as its control would, then signals what changed.
    template <class F>
    void act(F&& operation);
    void pressPlay();
    // Moves the song to a place as the position slider does.
    void moveSong(std::int64_t positionUs);

    // Not owned. QObject deletes children only after the members of MprisService are gone, so a
    // destructor here must not reach through this pointer to the view.
    MprisService* service_;
};
