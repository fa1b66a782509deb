// download URL...: prints the size and the SHA-256 of each body and the time its request took, or the error.
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "user/src/io.h"
#include "user/src/net/http.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    for (const std::string_view url : arguments.subspan(1)) {
        // A tool of the tests, which takes what the client takes.
        const uint64_t start = sys::now_ns();
        const auto response =
            net::request({.url = std::string(url), .limit = {net::MAX_BODY_BYTES, net::MAX_BODY_BYTES}});
        const uint64_t took = sys::now_ns() - start;
        if (response)
            io::print("got {} {} in {} ns\n", response->body.size(), crypto::to_hex(crypto::sha256(response->body)),
                      took);
        else
            io::print("failed: {}\n", response.error());
    }
    return 0;
}
