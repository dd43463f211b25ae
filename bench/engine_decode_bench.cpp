// Decodes a whole MP3 file through an engine decoding stream (float samples, as the loudness
// measurement reads them) and prints the decoded duration. Usage: engine_decode_bench FILE
#include "engine.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mp3\n", argv[0]);
        return 2;
    }
    std::uint32_t h = BASS_StreamCreateFile(false, argv[1], 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!h) {
        std::fprintf(stderr, "cannot decode %s\n", argv[1]);
        return 1;
    }
    std::vector<float> buffer(12500);
    std::uint64_t bytes = 0;
    while (true) {
        std::uint32_t got = BASS_ChannelGetData(h, buffer.data(), 50000);
        if (got == 0 || got == BASS_FAILURE32)
            break;
        bytes += got;
    }
    std::printf("%.2f s decoded\n", BASS_ChannelBytes2Seconds(h, bytes));
    BASS_StreamFree(h);
    return 0;
}
