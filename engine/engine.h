// Audio engine: decoding (libmpg123), network streams (libcurl) and output (libpulse)
// behind a small C-style API of 32-bit stream handles. Handle 0 means failure; a stale
// handle is a legal argument and makes a call fail without effect.
#pragma once

#include <cstdint>

constexpr std::uint32_t BASS_ENGINE_VERSION = 0x02030000;

// Stream creation flags. BASS_STREAM_STATUS and BASS_STREAM_PRESCAN are accepted; whole-file
// streams are always scanned for an exact length and seek index.
constexpr std::uint32_t BASS_SAMPLE_MONO = 0x2;
constexpr std::uint32_t BASS_SAMPLE_FLOAT = 0x100;
constexpr std::uint32_t BASS_STREAM_PRESCAN = 0x20000;
constexpr std::uint32_t BASS_STREAM_AUTOFREE = 0x40000;
constexpr std::uint32_t BASS_STREAM_DECODE = 0x200000;
constexpr std::uint32_t BASS_STREAM_STATUS = 0x800000;

// BASS_StreamGetFilePosition modes.
constexpr std::uint32_t BASS_FILEPOS_END = 2;

// BASS_ChannelIsActive results.
constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;
constexpr std::uint32_t BASS_ACTIVE_STALLED = 2;
constexpr std::uint32_t BASS_ACTIVE_PAUSED = 3;

// Tags and syncs.
constexpr std::uint32_t BASS_TAG_META = 5;
constexpr std::uint32_t BASS_SYNC_END = 2;
constexpr std::uint32_t BASS_SYNC_META = 4;

// Failure results. BASS_StreamGetFilePosition, BASS_ChannelGetLength and
// BASS_ChannelGetPosition give BASS_FAILURE64; BASS_ChannelGetLevel and BASS_ChannelGetData
// give BASS_FAILURE32; BASS_GetVolume gives BASS_VOLUME_UNKNOWN while not initialised.
constexpr std::uint64_t BASS_FAILURE64 = ~std::uint64_t{0};
constexpr std::uint32_t BASS_FAILURE32 = ~std::uint32_t{0};
constexpr int BASS_VOLUME_UNKNOWN = -1;

// Error codes. BASS_ErrorGetCode gives the cause of the calling thread's last call: BASS_OK
// after one that succeeded.
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;         // out of memory
constexpr int BASS_ERROR_FILEOPEN = 2;    // the file does not exist or cannot be opened
constexpr int BASS_ERROR_NOTFILE = 3;     // not a regular file (a FIFO, a device, a folder)
constexpr int BASS_ERROR_FILEFORM = 4;    // no audio of a format the engine knows, in a file or a stream
constexpr int BASS_ERROR_HANDLE = 5;      // not a handle of a live stream
constexpr int BASS_ERROR_NOACCESS = 6;    // the file may not be read
constexpr int BASS_ERROR_INIT = 8;        // BASS_Init has not succeeded
constexpr int BASS_ERROR_NOTAVAIL = 9;    // not offered for this kind of stream
constexpr int BASS_ERROR_ILLPARAM = 20;   // a parameter out of range
constexpr int BASS_ERROR_NOLIB = 21;      // a library loaded on first use cannot be loaded
constexpr int BASS_ERROR_NOSERVER = 22;   // no sound server answered
constexpr int BASS_ERROR_SERVER = 23;     // the sound server refused the player's stream
constexpr int BASS_ERROR_URL = 30;        // not an http or https address
constexpr int BASS_ERROR_NONAME = 31;     // the host name was not resolved
constexpr int BASS_ERROR_CONNECT = 32;    // the connection was refused
constexpr int BASS_ERROR_TIMEOUT = 33;    // no connection, or no data, in time
constexpr int BASS_ERROR_SSL_CERT = 34;   // the server's TLS certificate is not trusted
constexpr int BASS_ERROR_SSL = 35;        // the TLS handshake failed otherwise
constexpr int BASS_ERROR_ENDED = 36;      // the connection ended before any audio came
constexpr int BASS_ERROR_REDIRECT = 37;   // too many redirects
constexpr int BASS_ERROR_NET = 38;        // another network failure
constexpr int BASS_ERROR_HLS = 40;        // an HLS playlist of segments, not a stream
constexpr int BASS_ERROR_CONTAINER = 41;  // a video container (MPEG-TS, MP4, Matroska, FLV)
constexpr int BASS_ERROR_HTTP = 1000;     // plus the reply's status: 1404 for "404 Not Found"
constexpr int BASS_ERROR_UNKNOWN = -1;
constexpr bool BASS_ErrorIsHttp(int code) { return code >= BASS_ERROR_HTTP + 100 && code < BASS_ERROR_HTTP + 1000; }
constexpr int BASS_ErrorHttpStatus(int code) { return BASS_ErrorIsHttp(code) ? code - BASS_ERROR_HTTP : 0; }

// Log levels of the lines the engine hands to the hook of BASS_SetLogProc.
constexpr int BASS_LOG_DEBUG = 0;     // what a failure a caller reports came from, step by step
constexpr int BASS_LOG_INFO = 1;
constexpr int BASS_LOG_WARNING = 2;   // failures no caller sees (a stream's connection ending)
using LOGPROC = void (*)(int level, const char* text, void* user);

// Behaviour callers rely on:
// - Thread safety: every operation may be called from any thread. Sync callbacks
//   (BASS_SYNC_META) run on the stream's own thread with no engine lock held.
// - Positions and lengths count bytes of the channel's decoded 16-bit PCM at its own rate and
//   channel count (decoding streams with BASS_SAMPLE_FLOAT: 32-bit floats). The position of a
//   playing channel is what has been heard, not what has been decoded.
// - BASS_Init connects to the sound server (PulseAudio or PipeWire's PulseAudio service) within
//   a few seconds or fails; it may be called again after BASS_Free. Decoding streams work
//   without it; nothing plays without it. When the client library loads but no server
//   answers, BASS_Init fails yet the engine waits for a server in the background: channels
//   may be played, and they sound once it connects; so may they while BASS_Init still waits
//   on another thread. Called again, it tells whether the output is connected.
// - A lost server (killed or restarted) is noticed at once and connected again in the
//   background, after a delay that grows to a few seconds. Meanwhile nothing is heard, and
//   what plays holds where it was cut: a playing channel stays BASS_ACTIVE_PLAYING at that
//   position and goes on from there once the server is back. BASS_SetOutputNotify's `proc`
//   is told of each loss (false) and each new connection (true), also the first one after a
//   failed BASS_Init, on the engine's own thread with no lock held; once
//   BASS_SetOutputNotify has returned, the previous `proc` is not called any more.
// - With nothing playing (every channel stopped, paused or played out) the output's stream
//   at the sound server is closed 5 s after its fade-out was heard; the connection to the
//   server stays (a loss meanwhile is noticed and told as above). The next play opens the
//   stream again on the engine's own thread (the call does not wait for the server) and is
//   heard from its first frame. Closing and opening it is no loss: `proc` is not told, and
//   BASS_OutputConnected, the volume and the positions of paused channels hold across it.
// - BASS_SetVolume is the linear gain of the player's whole output (50 halves the amplitude),
//   applied to the samples and heard within about 15 ms; it lasts across BASS_Free and
//   BASS_Init. The server stream's own volume is left to the desktop. BASS_GetVolume is
//   BASS_VOLUME_UNKNOWN while the output is not connected.
// - Every change of what plays (play, pause, stop, a seek, a volume change, a stream freed)
//   is heard a few milliseconds after the call and fades over 5 ms instead of stepping; a
//   paused channel goes on at the first frame it did not play.
// - BASS_ChannelGetData (decoding streams only) returns the bytes delivered, 0 at the end.
// - BASS_ChannelGetLevel: 0 while the channel does not play; it is the channel's own level,
//   before the output volume.
// - BASS_ChannelGetTags: the text stays valid until the same thread asks for tags again.
// - BASS_StreamCreateURL blocks until the stream is connected and ~0.75 s are buffered, or
//   fails after the connect (5 s) and read (5 s) time-outs. BASS_ChannelIsActive then gives
//   BASS_ACTIVE_STALLED while its buffer is empty and the connection lasts, and
//   BASS_ACTIVE_STOPPED once the connection has ended and everything received was heard.
// - BASS_StreamConnectURL is the same without the wait: it returns the handle at once (0 for
//   an empty address or without the network library) and calls `ready` once, on the stream's
//   thread with no lock held, when the stream is buffered (ok) or has failed (then it stays
//   registered until BASS_StreamFree). Once BASS_StreamFree has returned on another thread,
//   `ready` is not called any more.
// - BASS_ChannelStop on a network stream ends its connection within a moment; it plays on
//   only what it had buffered.
// - BASS_ChannelSetNext: `next`, a played file stream that does not play yet, follows
//   `handle` without a gap: its first frame is mixed right after the last frame of `handle`,
//   and the output volume becomes `volume` (0..100; -1 keeps it) on the samples from that
//   frame on, within a millisecond; BASS_GetVolume gives it once that frame is heard.
//   `next` 0 takes the follower away. What happens to the follower before the joint is heard
//   (freed, replaced, its predecessor paused or moved) leaves it where it was: not playing, at
//   its start. A follower that is not ready when the joint is mixed holds the output back.
// - BASS_ErrorGetCode: the cause of this thread's last failed call, read right after it.
//   When BASS_StreamConnectURL's `ready` reports a failure, it gives the cause on that call's
//   thread; after BASS_ChannelIsActive found a network stream stopped because its connection
//   failed, it gives that cause.
// - BASS_SetLogProc: `proc` gets each line of level `minLevel` and above, on the thread the
//   line comes from, with no engine lock held; lines below it are not even made. User info
//   of addresses ("user:secret@") is never in a line. nullptr takes the hook away.
// - BASS_SYNC_END: called once each time the channel's last frame has been heard (with a
//   follower: when the follower's first frame is heard), on the engine's own thread with no
//   lock held; for an auto-free channel it may come after the engine freed it, but not once
//   BASS_StreamFree of the channel has returned.
std::uint32_t BASS_GetVersion();                                   // high 16 bits 0x0203
int  BASS_ErrorGetCode();
void BASS_SetLogProc(LOGPROC proc, int minLevel, void* user);
bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window, const void* clsid);
bool BASS_Free();
bool BASS_Stop();
int  BASS_GetVolume();                                             // 0..100, BASS_VOLUME_UNKNOWN when unknown
bool BASS_SetVolume(int volume);                                   // 0..100
bool BASS_OutputConnected();                                       // the output reaches the sound server now
using OUTPUTPROC = void (*)(bool connected, void* user);
void BASS_SetOutputNotify(OUTPUTPROC proc, void* user);
std::uint32_t BASS_StreamCreateFile(bool mem, const char* file, std::uint64_t offset, std::uint64_t length, std::uint32_t flags);
std::uint32_t BASS_StreamCreateURL(const char* url, std::uint32_t offset, std::uint32_t flags, void* proc, void* user);
using URLREADYPROC = void (*)(std::uint32_t handle, bool ok, void* user);
std::uint32_t BASS_StreamConnectURL(const char* url, std::uint32_t flags, URLREADYPROC ready, void* user);
bool BASS_StreamFree(std::uint32_t handle);
std::uint64_t BASS_StreamGetFilePosition(std::uint32_t handle, std::uint32_t mode);  // BASS_FAILURE64 on failure
std::uint64_t BASS_ChannelGetLength(std::uint32_t handle);           // decoded bytes; BASS_FAILURE64 on failure
double BASS_ChannelBytes2Seconds(std::uint32_t handle, std::uint64_t bytes);
std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle);         // BASS_FAILURE64 on failure
bool BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t pos);
bool BASS_ChannelPlay(std::uint32_t handle, bool restart);
bool BASS_ChannelPause(std::uint32_t handle);
bool BASS_ChannelStop(std::uint32_t handle);
std::uint32_t BASS_ChannelIsActive(std::uint32_t handle);
const char* BASS_ChannelGetTags(std::uint32_t handle, std::uint32_t tags);   // nullptr when none
using SYNCPROC = void (*)(std::uint32_t sync, std::uint32_t channel, const char* data, void* user);
bool BASS_ChannelSetNext(std::uint32_t handle, std::uint32_t next, int volume);
std::uint32_t BASS_ChannelSetSync(std::uint32_t handle, std::uint32_t type, std::uint64_t param, SYNCPROC proc, void* user);
std::uint32_t BASS_ChannelGetLevel(std::uint32_t handle);          // BASS_FAILURE32 on failure
std::uint32_t BASS_ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length);  // bytes delivered; BASS_FAILURE32 on failure
