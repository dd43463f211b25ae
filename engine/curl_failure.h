// The BASS_ERROR_* code of a failed libcurl transfer. Pure.
#pragma once

#include <curl/curl.h>

// `httpStatus`: the reply's status, for CURLE_HTTP_RETURNED_ERROR.
int errorOfCurl(CURLcode result, long httpStatus);
