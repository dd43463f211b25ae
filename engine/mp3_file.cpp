#include "mp3_file.h"

#include "diagnostics.h"
#include "tag_span.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mpg123.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The file range behind the decoder's reader callbacks, read through a buffer: the decoder
// asks for a few bytes at a time (frame headers, then frame bodies).
struct Mp3File::Range {
    static constexpr std::size_t kSmallBlock = 16 * 1024;
    static constexpr std::size_t kLargeBlock = 64 * 1024;

    int fd = -1;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::uint64_t pos = 0;        // within the range
    std::size_t block = kLargeBlock;  // bytes of the next refill; doubles up to kLargeBlock
    std::vector<unsigned char> buffer;
    std::uint64_t bufferPos = 0;  // range position of buffer[0]

    ~Range()
    {
        if (fd >= 0)
            ::close(fd);
    }

    ssize_t preadRange(void* out, std::size_t count, std::uint64_t at) const
    {
        ssize_t got;
        do {
            got = ::pread(fd, out, count, static_cast<off_t>(start + at));
        } while (got < 0 && errno == EINTR);
        return got;
    }

    // Copies up to `count` bytes from `pos` on; refills the buffer when it runs out.
    ssize_t read(void* out, std::size_t count)
    {
        std::uint64_t left = length - std::min(pos, length);
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
        if (count == 0)
            return 0;
        if (pos < bufferPos || pos >= bufferPos + buffer.size()) {
            buffer.resize(block);
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block, left));
            ssize_t got = preadRange(buffer.data(), want, pos);
            if (got <= 0) {
                buffer.clear();
                return got;
            }
            buffer.resize(static_cast<std::size_t>(got));
            bufferPos = pos;
            block = std::min(2 * block, kLargeBlock);
        }
        std::size_t at = static_cast<std::size_t>(pos - bufferPos);
        std::size_t n = std::min(count, buffer.size() - at);
        std::memcpy(out, buffer.data() + at, n);
        pos += n;
        return static_cast<ssize_t>(n);
    }

    // The bytes [0, end) of the range, from the buffer when it holds them; empty on an error.
    std::vector<unsigned char> head(std::uint64_t end) const
    {
        end = std::min(end, length);
        if (bufferPos == 0 && end <= buffer.size())
            return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(end)};
        std::vector<unsigned char> bytes(static_cast<std::size_t>(end));
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t got = preadRange(bytes.data() + done, bytes.size() - done, done);
            if (got <= 0)
                return {};
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }
};

namespace {

mpg123_ssize_t rangeRead(void* handle, void* buf, size_t count)
{
    return static_cast<Mp3File::Range*>(handle)->read(buf, count);
}

off_t rangeSeek(void* handle, off_t offset, int whence)
{
    auto* r = static_cast<Mp3File::Range*>(handle);
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(r->pos) : std::int64_t(r->length);
    std::int64_t target = base + offset;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    if (target < 0 || std::uint64_t(target) > r->length)
        return -1;
    r->pos = std::uint64_t(target);
    return static_cast<off_t>(target);
}

// Float output at any rate the decoder offers; gapless trimming from an info frame.
void setParameters(mpg123_handle* mh, bool mono, bool reachesFileEnd)
{
    long flags = MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_GAPLESS;
    // An ID3v1 tag can only end the file: a range that ends before it is not probed at its end
    // for one (a read there finds nothing and costs a disk access when cold).
    if (!reachesFileEnd)
        flags |= MPG123_NO_PEEK_END | MPG123_FORCE_SEEKABLE;
    mpg123_param(mh, MPG123_ADD_FLAGS, flags, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    int layout = mono ? MPG123_MONO : (MPG123_MONO | MPG123_STEREO);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], layout, MPG123_ENC_FLOAT_32);
}

}  // namespace

void mp3LibraryInit()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

std::unique_ptr<Mp3File> Mp3File::open(const std::string& path, const Options& options)
{
    mp3LibraryInit();
    std::unique_ptr<Mp3File> file(new Mp3File);
    file->range_ = std::make_unique<Range>();
    Range& r = *file->range_;
    // Not blocking: a FIFO or a device must not hold the caller; only a regular file is read.
    r.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (r.fd < 0) {
        const int number = errno;
        const int code = number == ENOMEM ? BASS_ERROR_MEM
                         : number == EACCES || number == EPERM ? BASS_ERROR_NOACCESS
                                                               : BASS_ERROR_FILEOPEN;
        fail(code, "open " + path, std::strerror(number));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(r.fd, &st) != 0) {
        fail(BASS_ERROR_FILEOPEN, "open " + path, std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(BASS_ERROR_NOTFILE, "open " + path, S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISDIR(st.st_mode) ? "a folder" : "a device");
        return nullptr;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (options.offset >= size) {
        fail(BASS_ERROR_FILEFORM, "open " + path, "no data at offset " + std::to_string(options.offset));
        return nullptr;
    }
    r.start = options.offset;
    r.length = size - options.offset;
    if (options.length > 0)
        r.length = std::min(r.length, options.length);
    if (options.smallReads)
        r.block = Range::kSmallBlock;
    if (!file->start(options, r.start + r.length == size)) {
        fail(file->mh_ ? BASS_ERROR_FILEFORM : BASS_ERROR_MEM, "open " + path, file->mh_ ? "no MP3 frame" : "");
        return nullptr;
    }
    return file;
}

bool Mp3File::start(const Options& options, bool reachesFileEnd)
{
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_)
        return false;
    setParameters(mh_, options.mono, reachesFileEnd);
    if (mpg123_replace_reader_handle(mh_, rangeRead, rangeSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, range_.get()) != MPG123_OK)
        return false;
    if (!reachesFileEnd)
        mpg123_set_filesize(mh_, static_cast<off_t>(range_->length));
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
        return false;
    // The format is fixed from here on: a stream whose later frames differ is resampled by
    // the decoder rather than changing under the caller.
    mpg123_format_none(mh_);
    mpg123_format(mh_, rate, channels, MPG123_ENC_FLOAT_32);
    rate_ = int(rate);
    channels_ = channels;
    using Scan = Options::Scan;
    if (options.scan == Scan::Now || (options.scan == Scan::OnDemand && opensWithInfoFrame()))
        return scan();
    scanPending_ = options.scan == Scan::OnDemand;
    return true;
}

// Whether the decoder may have taken an info frame (Xing or Info, with the track's frame
// count and gapless trimming) before the first audio frame. The trimming that the decoder
// applies from it depends on whether a scan confirms the count within the range, so such a
// range is scanned at once. Looks for the tag's name in the bytes before the first frame.
bool Mp3File::opensWithInfoFrame() const
{
    const off_t first = mpg123_framepos(mh_);
    if (first <= 0)
        return false;
    const std::vector<unsigned char> bytes = range_->head(static_cast<std::uint64_t>(first));
    if (bytes.empty())
        return true;
    auto has = [&](const char* name) {
        return std::search(bytes.begin(), bytes.end(), name, name + 4) != bytes.end();
    };
    return has("Xing") || has("Info");
}

// Parses every frame of the range for the exact length and the seek index; the decoder's
// position stays where it was.
bool Mp3File::scan() const
{
    scanPending_ = false;
    if (mpg123_scan(mh_) != MPG123_OK)
        return false;
    off_t n = mpg123_length(mh_);
    if (n <= 0)
        return false;
    frames_ = n;
    return true;
}

std::int64_t Mp3File::frames() const
{
    if (scanPending_)
        scan();
    return frames_;
}

Mp3File::~Mp3File()
{
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

std::uint64_t Mp3File::dataLength() const { return range_ ? range_->length : 0; }

std::uint64_t Mp3File::audioLength() const
{
    if (!range_)
        return 0;
    if (audioLength_ < 0) {
        const Range& r = *range_;
        audioLength_ = std::int64_t(audioDataLength(r.length, [&r](std::uint64_t at, unsigned char* out, std::size_t count) {
            return r.preadRange(out, count, at) == ssize_t(count);
        }));
    }
    return std::uint64_t(audioLength_);
}

std::size_t Mp3File::read(float* out, std::size_t maxFrames)
{
    if (ended_ || maxFrames == 0)
        return 0;
    const size_t frameBytes = sizeof(float) * size_t(channels_);
    auto* dst = reinterpret_cast<unsigned char*>(out);
    size_t total = 0;
    // mpg123_read can return a few bytes less than asked at a frame border: loop until full.
    while (total < maxFrames * frameBytes) {
        size_t done = 0;
        int rc = mpg123_read(mh_, dst + total, maxFrames * frameBytes - total, &done);
        total += done;
        if (rc == MPG123_NEW_FORMAT)
            continue;
        if (rc == MPG123_DONE || (rc != MPG123_OK && done == 0)) {
            ended_ = true;
            break;
        }
        if (done == 0)
            break;
    }
    return total / frameBytes;
}

bool Mp3File::seek(std::int64_t frame)
{
    if (frame < 0)
        frame = 0;
    const std::int64_t length = frames();
    if (length >= 0 && frame > length)
        frame = length;
    off_t at = mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET);
    if (at < 0)
        return false;
    ended_ = false;
    return true;
}

std::int64_t Mp3File::tell() const { return mpg123_tell(mh_); }
