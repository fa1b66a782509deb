// The HTTP/1.1 client. A call blocks until its response is complete; a status of any kind is a response, not an error.
// Idle connections are kept for a few seconds in a pool without a lock, since a program has one thread.
#pragma once

#include "user/src/net/response.h"
#include "user/src/net/url.h"

namespace kovra::net {

struct Request {
    std::string method = "GET";
    std::string url;
    Fields headers;   // sent in this order; a User-Agent or an Accept replaces the usual one
    base::Bytes body; // borrowed

    // The size of the response's body, if the caller knows it. Room for it is then made once, instead of growing, and
    // the request has more time.
    uint64_t expected_bytes = 0;

    // What the caller takes of the answer. It has no default, so that every caller says what it can hold.
    BodyLimit limit;
};

// Sends the request to its `url` and, for a GET, follows up to five redirects. All of it, from the connection to the
// last byte, ends within a minute, or a second more for each 64 KiB of `expected_bytes`. Cookie and Authorization
// headers are left behind at the first redirect to another scheme, host or port.
Outcome<Response> request(Request request);

// One request and its response. The request's own `url` serves only to name the address in an error.
Outcome<Response> exchange(const Request& request, const Url& url);

// Whether a header's name or value can be sent without changing the shape of the request.
bool is_header_safe(std::string_view text);

// Closes the connections that wait for reuse.
void close_idle_connections();

} // namespace kovra::net
