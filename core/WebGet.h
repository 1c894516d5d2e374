#pragma once
// One blocking web GET with the suite's User-Agent. Called inside worker jobs.
#include <cstddef>
#include <string>

#include "gs/UniString.h"

struct HttpResponse {
    int status = 0;    // the HTTP status code; 0 when no answer came
    std::string body;  // the answer's raw bytes
};

namespace Core {

// "KESTRIX-Vantor/1.2.0.0 (Archicad 30; macOS)"
std::string UserAgent();

}  // namespace Core

// One time-out for connection and request; redirects are not followed (a 301
// or 302 comes back as it is). A body longer than `maxBodyBytes` is a failure
// too, and no more than that is ever held. Any failure gives status 0 and an
// empty body.
HttpResponse GetURL(const GS::UniString& address, int timeoutMs, std::size_t maxBodyBytes);
