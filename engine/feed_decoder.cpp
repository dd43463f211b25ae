/*
 * Turns MP3 bytes, handed over in pieces of any size, into interleaved float PCM through one
 * mpg123 handle. feed() gives the bytes to the handle, then reads until it asks for more, passing
 * each decoded piece to the sink. rate_ and channels_ hold the format the decoder last announced;
 * reopen() zeroes them, so no PCM goes out before a format is known.
 */
#include "feed_decoder.h"

#include "mp3_file.h"

#include <mpg123.h>

FeedDecoder::FeedDecoder() : out_(8192 * 2)
{
    mp3LibraryInit();
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_)
        return;
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    // A radio stream may hold junk anywhere: never give up looking for the next frame.
    mpg123_param(mh_, MPG123_RESYNC_LIMIT, -1, 0);
    // Float is the one encoding left enabled, so out_ can be handed to the decoder as raw bytes
    // and read back as samples.
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (!reopen()) {
        mpg123_delete(mh_);
        mh_ = nullptr;
    }
}

FeedDecoder::~FeedDecoder()
{
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

bool FeedDecoder::reopen()
{
    mpg123_close(mh_);
    rate_ = channels_ = 0;
    return mpg123_open_feed(mh_) == MPG123_OK;
}

bool FeedDecoder::feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink&)
{
    if (!mh_)
        return false;
    if (size > 0 && mpg123_feed(mh_, data, size) != MPG123_OK)
        return true;
    int errors = 0;
    while (true) {
        size_t done = 0;
        int rc = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out_.data()), out_.size() * sizeof(float), &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(mh_, &rate, &channels_, &encoding);
            rate_ = int(rate);
        }
        if (done > 0 && rate_ > 0 && channels_ > 0) {
            // A full buffer of 65536 bytes in stereo is 65536 / (4 * 2) = 8192 frames.
            std::size_t frames = done / (sizeof(float) * size_t(channels_));
            framesDecoded_ += frames;
            sink(out_.data(), frames, rate_, channels_);
        }
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE)
            break;
        if (rc == MPG123_ERR) {
            // Drop what is buffered and start over with the next bytes.
            if (++errors > 2 || !reopen())
                break;
        }
    }
    return valid();
}
