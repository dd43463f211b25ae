/*
 * Turns error codes into readable words and strips user info from addresses in text. The two entry
 * points share no state: errorDescription() tries an HTTP status, then the table in describe(),
 * then the bare number, while withoutUserInfo() uses endsAuthority() to find where the host part
 * of each address stops.
 */
#include "log_text.h"

#include "engine.h"

namespace {

const char* describe(int code)
{
    switch (code) {
    case BASS_OK: return "no error";
    case BASS_ERROR_MEM: return "out of memory";
    case BASS_ERROR_FILEOPEN: return "file not found or not readable";
    case BASS_ERROR_NOTFILE: return "not a regular file";
    case BASS_ERROR_FILEFORM: return "format not recognised";
    case BASS_ERROR_HANDLE: return "no such stream";
    case BASS_ERROR_NOACCESS: return "permission denied";
    case BASS_ERROR_INIT: return "output not initialised";
    case BASS_ERROR_NOTAVAIL: return "not available for this stream";
    case BASS_ERROR_ILLPARAM: return "parameter out of range";
    case BASS_ERROR_NOLIB: return "library not available";
    case BASS_ERROR_NOSERVER: return "no sound server";
    case BASS_ERROR_SERVER: return "sound server refused the stream";
    case BASS_ERROR_URL: return "not an http or https address";
    case BASS_ERROR_NONAME: return "host name not resolved";
    case BASS_ERROR_CONNECT: return "connection refused";
    case BASS_ERROR_TIMEOUT: return "timed out";
    case BASS_ERROR_SSL_CERT: return "TLS certificate not trusted";
    case BASS_ERROR_SSL: return "TLS handshake failed";
    case BASS_ERROR_ENDED: return "connection ended before any audio";
    case BASS_ERROR_REDIRECT: return "too many redirects";
    case BASS_ERROR_NET: return "network error";
    case BASS_ERROR_HLS: return "unsupported format: HLS playlist";
    case BASS_ERROR_CONTAINER: return "unsupported format: video container";
    default: return nullptr;
    }
}

bool endsAuthority(char c)
{
    return c == '/' || c == '?' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' ||
           c == '\'' || c == '<' || c == '>';
}

}  // namespace

std::string errorDescription(int code)
{
    // 1404 gives "HTTP status 404", while -1 has no text in the table and ends as "error -1".
    if (BASS_ErrorIsHttp(code))
        return "HTTP status " + std::to_string(BASS_ErrorHttpStatus(code));
    if (const char* text = describe(code))
        return text;
    return "error " + std::to_string(code);
}

std::string withoutUserInfo(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos; scheme = text.find("://", from)) {
        const std::size_t host = scheme + 3;
        std::size_t end = host;
        while (end < text.size() && !endsAuthority(text[end]))
            ++end;
        const std::size_t at = text.substr(host, end - host).rfind('@');
        out.append(text.substr(from, host - from));
        from = at == std::string_view::npos ? host : host + at + 1;
    }
    out.append(text.substr(from));
    return out;
}
