#include "base/bytes.h"

namespace base {

Writer& Writer::put(Bytes bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Writer& Writer::zeros(size_t count) {
    bytes_.resize(bytes_.size() + count);
    return *this;
}

} // namespace base
