// What a song's ID3 tags (ID3v2 at its start, ID3v1 at its end) say of it, read with libmpg123.
#pragma once

#include <string>

struct SongTags {
    // UTF-8; empty where the tags say nothing.
    std::string title;
    std::string artist;
    std::string album;
    int track = 0;  // 0: none
    // The front cover, else the first picture of the ID3v2 tag; empty when there is none.
    std::string pictureMimeType;
    std::string picture;

    bool empty() const { return title.empty() && artist.empty() && album.empty() && track == 0 && picture.empty(); }
};

// Reads the tags of an MP3 file; empty tags when it cannot be read or has none. Reads the
// file (only a regular one), so it may wait on the disk: not for the window's thread.
SongTags readSongTags(const std::string& path);
