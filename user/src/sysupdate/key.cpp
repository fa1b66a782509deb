#include "user/src/sysupdate/key.h"

constinit const std::string_view kovra::sysupdate::UPDATE_KEY = KOVRA_UPDATE_KEY;
