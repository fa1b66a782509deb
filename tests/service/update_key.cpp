// Takes the place of user/src/sysupdate/key.cpp in tests, which sign their updates with a key made for this build.
#include "user/src/sysupdate/key.h"

constinit const std::string_view kovra::sysupdate::UPDATE_KEY =
#include "test-ca/update-key.inc"
    ;
