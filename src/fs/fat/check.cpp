// The checker that FAT32 and exFAT share.
#include "fs/fat/check.h"

#include "base/try.h"
#include "fs/fat/driver.h"

namespace fs::fat {

Result<Driver::Link> Driver::link_after(Cluster cluster) {
    const std::optional<Cluster> next = TRY(next_cluster(cluster));
    return next ? Link{Link::Kind::Next, *next} : Link{Link::Kind::End};
}

Result<void> Driver::scan_used(Cluster from, Cluster to, Visitor<Cluster> visit) {
    bool stopped = false;
    Cluster expected = from;
    const auto between = [&](Cluster end) {
        for (; expected < end && !stopped; ++expected)
            stopped = visit(expected);
    };
    TRY(scan_free(from, to, [&](Cluster free) {
        between(free);
        expected = free + 1;
        return stopped;
    }));
    between(to);
    return {};
}

CheckResult Driver::check(Reporter, bool) {
    return std::unexpected(name(FsError::NotSupported));
}

} // namespace fs::fat
