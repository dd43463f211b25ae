#include "song_tags.h"

#include "mp3_file.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string text(const mpg123_string* s)
{
    if (!s || !s->p || s->fill == 0)
        return {};
    // A text frame may hold several strings, each ended by a zero: the first one counts.
    return std::string(s->p, ::strnlen(s->p, s->fill));
}

// An ID3v1 field: Latin-1, padded with zeros or spaces.
std::string latin1Field(const char* field, std::size_t size)
{
    std::size_t n = ::strnlen(field, size);
    while (n > 0 && field[n - 1] == ' ')
        --n;
    std::string utf8;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// "3" or "3/12": the track's number; 0 when it is none.
int trackNumber(const std::string& value)
{
    const int n = std::atoi(value.c_str());
    return n > 0 ? n : 0;
}

std::string textFrame(const mpg123_id3v2& v2, const char* id)
{
    for (std::size_t i = 0; i < v2.texts; ++i)
        if (std::memcmp(v2.text[i].id, id, 4) == 0)
            return text(&v2.text[i].text);
    return {};
}

void takeVersion2(const mpg123_id3v2& v2, SongTags& tags)
{
    tags.title = text(v2.title);
    tags.artist = text(v2.artist);
    tags.album = text(v2.album);
    tags.track = trackNumber(textFrame(v2, "TRCK"));
    const mpg123_picture* chosen = nullptr;
    for (std::size_t i = 0; i < v2.pictures; ++i) {
        const mpg123_picture& p = v2.picture[i];
        if (p.size == 0 || !p.data)
            continue;
        if (!chosen || (p.type == mpg123_id3_pic_front_cover && chosen->type != mpg123_id3_pic_front_cover))
            chosen = &p;
    }
    if (chosen) {
        tags.pictureMimeType = text(&chosen->mime_type);
        tags.picture.assign(reinterpret_cast<const char*>(chosen->data), chosen->size);
    }
}

// Fields the ID3v2 tag left empty, from the ID3v1 tag.
void takeVersion1(const mpg123_id3v1& v1, SongTags& tags)
{
    if (std::memcmp(v1.tag, "TAG", 3) != 0)
        return;
    if (tags.title.empty())
        tags.title = latin1Field(v1.title, sizeof v1.title);
    if (tags.artist.empty())
        tags.artist = latin1Field(v1.artist, sizeof v1.artist);
    if (tags.album.empty())
        tags.album = latin1Field(v1.album, sizeof v1.album);
    // ID3v1.1: a zero before the comment's last byte, which is then the track's number.
    if (tags.track == 0 && v1.comment[28] == 0)
        tags.track = static_cast<unsigned char>(v1.comment[29]);
}

}  // namespace

SongTags readSongTags(const std::string& path)
{
    SongTags tags;
    mp3LibraryInit();
    // Not blocking: a FIFO or a device is not read at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return tags;
    struct stat st {};
    mpg123_handle* mh = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        mh = mpg123_new(nullptr, nullptr);
    if (mh) {
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_PICTURE | MPG123_QUIET, 0);
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // The ID3v2 tag is read on the way to the first frame, the ID3v1 tag on opening.
        mpg123_id3v1* v1 = nullptr;
        mpg123_id3v2* v2 = nullptr;
        if (mpg123_open_fd(mh, fd) == MPG123_OK) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if ((mpg123_meta_check(mh) & MPG123_ID3) && mpg123_id3(mh, &v1, &v2) == MPG123_OK) {
                if (v2)
                    takeVersion2(*v2, tags);
                if (v1)
                    takeVersion1(*v1, tags);
            }
            mpg123_close(mh);
        }
        mpg123_delete(mh);
    }
    ::close(fd);
    return tags;
}
