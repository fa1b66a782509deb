// The checker that FAT32 and exFAT share: the tree from the root, each entry's chain against the allocation table
// and against its size, clusters claimed twice, and clusters that are marked used although nothing claims them.
//
// A cluster belongs to the first that claims it, and entries whose slots are in doubt claim last. A later claim
// gets a copy of its own in a cluster that is free and that nothing claims, which is only known once the whole tree
// has been walked; so the walk notes such entries, and mends them afterwards. Nothing is freed until the walk is
// over, and then only what nobody claims. Each repair is an operation of its own on the mount it runs on, whose
// writes `FileSystem::check` holds until the whole repair is accepted. After repairing, the volume is checked once
// more and whatever is left is reported as unrepaired.
#include "fs/fat/check.h"

#include <deque>
#include <map>
#include <ranges>

#include "base/math.h"
#include "base/try.h"
#include "fs/fat/driver.h"

namespace fs::fat {
namespace {

// Entries taken from a directory at a time, so that memory follows the depth of the tree, not its size.
constexpr size_t PAGE_ENTRIES = 64;
// Clusters looked at at a time when counting; lost ones are freed between such pieces.
constexpr uint32_t COUNT_PIECE = 1 << 16;

bool is_dot(std::string_view name) {
    return name == "." || name == "..";
}

} // namespace

Result<Driver::Link> Driver::link_after(Cluster cluster) {
    const std::optional<Cluster> next = TRY(next_cluster(cluster));
    return next ? Link{Link::Kind::Next, *next} : Link{Link::Kind::End};
}

Result<void> Driver::scan_used(Cluster from, Cluster to, Visitor<Cluster> visit) {
    bool stopped = false;
    Cluster expected = from;
    const auto until = [&](Cluster end) {
        for (; expected < end && !stopped; ++expected)
            stopped = visit(expected);
    };
    TRY(scan_free(from, to, [&](Cluster free) {
        until(free);
        expected = free + 1;
        return stopped;
    }));
    until(to);
    return {};
}

class Checker {
public:
    Checker(Driver& driver, Check& check) : driver_(driver), geometry_(driver.geometry_), check_(check) {}

    Result<void> run() {
        if (!check_.start_claims(geometry_.cluster_count) || !mine_.reset(geometry_.end()))
            return std::unexpected(FsError::NoSpace);
        TRY(driver_.check_volume(check_));
        if (check_.refused())
            return {};

        check_.say("1/3 dizin ağacı ve küme zincirleri taranıyor");
        TRY(walk());
        check_.say("2/3 zincirler onarılıyor, ortak kümeler ayrılıyor");
        for (Mend& mend : mends_)
            TRY(apply(mend));
        for (Shared& shared : shared_)
            TRY(separate(shared));
        check_.say("3/3 kümeler ve boş alan sayacı denetleniyor");
        TRY(count_clusters());
        TRY(driver_.finish_check(check_));
        return driver_.check_in_use_mark(check_);
    }

private:
    // A repair found during the walk. It waits until every chain has been followed as the disk has it, since
    // cutting one chain may end another that runs through the same clusters.
    struct Mend {
        Entry entry;
        Cluster parent;                    // The first cluster of the directory that holds the entry.
        std::optional<ClusterChain> chain; // The clusters that the entry keeps, or nothing when the entry goes.
        bool to_valid = false;             // Its length ran past its clusters, and the valid length is the one to keep.
    };

    // Clusters of a contiguous allocation beyond its valid length, which it holds only until another entry claims
    // one of them: a length damaged upwards would otherwise take every cluster up to where it ends from the entries
    // that lie there.
    struct Tentative {
        Entry entry;
        Cluster parent;
        ClusterChain chain; // All that it holds, the tentative clusters at the end.
        Cluster from;       // The first tentative cluster.
        std::string path;
    };

    // An entry whose chain runs through clusters that were claimed before it.
    struct Shared {
        Entry entry;
        std::string path;
        ClusterChain chain;
        std::vector<uint32_t> indexes; // Of the clusters in `chain` that others hold.
    };

    // What following an entry's chain found.
    struct Followed {
        ClusterChain chain;               // As far as it can be kept.
        std::vector<uint32_t> shared;     // Indexes of clusters in `chain` that others hold.
        std::optional<std::string> flaw;  // Why the chain on the disk must end where `chain` does.
        bool to_valid = false;            // The length is what ran too far.
        std::optional<Cluster> tentative; // The first cluster held only until another claims it.
    };

    // An entry that claims its clusters once every other has, and the directory that holds it.
    struct Doubtful {
        Entry parent;
        uint32_t place; // Of `parent`, in `paths_`.
        Entry entry;
    };

    // A directory being walked, and where the next page of it starts.
    struct Frame {
        Entry directory;
        Cluster parent; // The first cluster of the directory above.
        uint32_t place; // In `paths_`.
        uint64_t next = 0;
        bool opened = false;
    };

    uint64_t clusters_for(uint64_t bytes) const {
        return std::min<uint64_t>(base::div_ceil(bytes, geometry_.cluster_bytes), geometry_.cluster_count + 1ull);
    }

    // Claims what it keeps of the chain, except for clusters that others hold, whose places it lists instead.
    // `wanted` limits the chain, when the size decides its length.
    Result<Followed> follow(const Entry& entry, std::optional<uint64_t> wanted) {
        Followed found;
        const Cluster first = entry.data.first_cluster;
        if (first == 0)
            return found;
        if (!geometry_.contains(first)) {
            found.flaw = base::format("ilk küme {} geçersiz", first);
            return found;
        }
        if (wanted == 0) {
            found.flaw = "boş olmalı ama kümesi var";
            return found;
        }

        // Clusters claimed before are followed again only as often as the volume has clusters, so that entries
        // that all name one long chain cost no more than the chain itself.
        const auto take = [&](Cluster cluster) -> Result<bool> {
            if (!check_.claim(cluster) && !TRY(take_back(cluster))) {
                if (++shared_steps_ > geometry_.cluster_count) {
                    found.flaw = base::format("küme {} başka bir yerde de kullanılıyor", cluster);
                    return false;
                }
                found.shared.push_back(found.chain.size());
            }
            mine_.add(cluster);
            TRY(found.chain.append(cluster));
            return true;
        };

        if (entry.data.no_fat_chain && wanted) {
            // Beyond the valid length, a cluster that is free, or that an entry met before holds, is where the
            // allocation really ends.
            const uint64_t count = std::min<uint64_t>(*wanted, geometry_.end() - first);
            const uint64_t trusted = std::min<uint64_t>(count, clusters_for(entry.data.valid_size));
            const bool guarded = trusted != 0 && trusted < count;
            for (Cluster cluster = first; cluster < first + count; ++cluster) {
                if (guarded && cluster - first >= trusted && (check_.claimed(cluster) || !TRY(marked_used(cluster)))) {
                    // What lies between the valid length and here may be other entries' as well, and is given up.
                    found.flaw =
                        base::format("uzunluğu {} bayt, kümeleri {} kümesinde bitiyor", entry.data.size, cluster);
                    found.to_valid = true;
                    for (Cluster released = first + trusted; released < cluster; ++released) {
                        check_.unclaim(released);
                        mine_.remove(released);
                    }
                    ClusterChain kept;
                    TRY(kept.append(first, trusted));
                    found.chain = std::move(kept);
                    found.tentative.reset();
                    break;
                }
                if (!TRY(take(cluster)))
                    break;
                if (guarded && cluster - first == trusted)
                    found.tentative = cluster;
            }
            if (count < *wanted && !found.flaw)
                found.flaw = "kümeleri birimin sonunu aşıyor";
        } else {
            for (Cluster cluster = first;;) {
                if (mine_.has(cluster)) {
                    found.flaw = base::format("zinciri kendi içinde dönüyor (küme {})", cluster);
                    break;
                }
                const Driver::Link link = TRY(driver_.link_after(cluster));
                if (link.kind == Driver::Link::Kind::Free && driver_.table_says_what_is_used() &&
                    !entry.is_directory()) {
                    found.flaw = base::format("küme {} boş işaretli; dosya ondan önce bitiyor", cluster);
                    break;
                }
                // The entry reached this cluster, so it is the entry's, whatever its own link says; only where
                // the chain would go on is unknown, so it ends here.
                if (link.kind == Driver::Link::Kind::Bad) {
                    if (TRY(take(cluster)))
                        found.flaw = base::format("küme {} bozuk işaretli", cluster);
                    break;
                }
                if (!TRY(take(cluster)))
                    break;
                if (wanted && found.chain.size() == *wanted) {
                    if (link.kind != Driver::Link::Kind::End)
                        found.flaw = base::format("zinciri boyutundan uzun ({} küme olmalı)", *wanted);
                    break;
                }
                if (link.kind == Driver::Link::Kind::End)
                    break;
                if (link.kind == Driver::Link::Kind::Free) {
                    found.flaw = base::format("küme {} zincirde ama boş işaretli", cluster);
                    break;
                }
                if (link.kind == Driver::Link::Kind::Invalid) {
                    found.flaw = base::format("küme {} geçersiz değer gösteriyor ({:#x})", cluster, link.value);
                    break;
                }
                cluster = link.value;
            }
        }
        for (const ClusterChain::Run& run : found.chain.runs()) {
            for (Cluster cluster = run.first; cluster < run.end(); ++cluster)
                mine_.remove(cluster);
        }
        return found;
    }

    Result<bool> marked_used(Cluster cluster) {
        bool used = false;
        TRY(driver_.scan_used(cluster, cluster + 1, [&](Cluster) { return used = true; }));
        return used;
    }

    // Where a cluster that another entry holds only tentatively is claimed, that entry ends before it. Answers
    // whether the cluster was such a one, and is now claimed.
    Result<bool> take_back(Cluster cluster) {
        auto holder = tentative_.upper_bound(cluster);
        if (holder == tentative_.begin())
            return false;
        --holder;
        Tentative& held = holder->second;
        if (cluster >= held.chain.back() + 1)
            return false;
        ClusterChain kept;
        TRY(kept.append(held.chain.front(), cluster - held.chain.front()));
        for (Cluster released = cluster; released <= held.chain.back(); ++released)
            check_.unclaim(released);
        mend_later_to_valid(held.parent, held.entry, std::move(kept),
                            "'{}': uzunluğu {} bayt, kümeleri {} kümesinde "
                            "bitiyor",
                            held.path, held.entry.data.size, cluster);
        tentative_.erase(holder);
        check_.claim(cluster);
        return true;
    }

    // Makes `chain` the entry's clusters and cuts its size down to them; the clusters beyond are freed at the end,
    // unless something else claims them. With `to_valid`, the size becomes the valid length where that fits.
    Result<void> relink(Entry& entry, const ClusterChain& chain, bool to_valid = false) {
        if (chain.empty())
            entry.data = {};
        else
            TRY(driver_.attach(entry.data, ClusterChain{}, chain));
        entry.data.first_cluster = chain.empty() ? 0 : chain.front();
        if (!entry.is_directory() || driver_.sizes_directories()) {
            entry.data.size = std::min(entry.data.size, geometry_.bytes_of(chain.size()));
            entry.data.valid_size = std::min(entry.data.valid_size, entry.data.size);
            if (to_valid && clusters_for(entry.data.valid_size) == chain.size() && !entry.is_directory())
                entry.data.size = entry.data.valid_size;
        }
        entry.chain = chain;
        return entry.is_root() ? Result<void>{} : driver_.update_entry(entry);
    }

    template <class... Args>
    void mend_later(const Entry& parent, const Entry& entry, std::optional<ClusterChain> chain,
                    base::FormatString<Args...> pattern, const Args&... args) {
        if (check_.fixable(pattern, args...))
            mends_.push_back({entry, parent.data.first_cluster, std::move(chain)});
    }

    template <class... Args>
    void mend_later_to_valid(Cluster parent, const Entry& entry, ClusterChain chain,
                             base::FormatString<Args...> pattern, const Args&... args) {
        if (check_.fixable(pattern, args...))
            mends_.push_back({entry, parent, std::move(chain), true});
    }

    Result<void> apply(Mend& mend) {
        TRY(driver_.transact([&]() -> Result<void> {
            if (mend.chain)
                return relink(mend.entry, *mend.chain, mend.to_valid);
            Entry parent{.attributes = attribute::DIRECTORY, .data = {.first_cluster = mend.parent}};
            return driver_.erase(parent, mend.entry);
        }));
        check_.fixed();
        return {};
    }

    // The size that the entry's chain must cover, if the size decides.
    std::optional<uint64_t> wanted_clusters(const Entry& entry) const {
        if (entry.is_root() || (entry.is_directory() && !driver_.sizes_directories()))
            return std::nullopt;
        return clusters_for(entry.data.size);
    }

    // Answers whether a directory is to be walked.
    Result<bool> check_entry(Entry& parent, Entry& entry, const WalkPath& path) {
        const std::optional<uint64_t> wanted = wanted_clusters(entry);
        Followed found = TRY(follow(entry, wanted));

        if (entry.is_directory()) {
            // A directory is cut before anything that another holds; one with nothing left of its own is no
            // directory, and the name goes.
            if (!found.shared.empty()) {
                const uint32_t index = found.shared.front();
                const Cluster cluster = found.chain.run_from(index).first;
                ClusterChain kept;
                for (const ClusterChain::Run& run : found.chain.runs()) {
                    if (run.index < index)
                        TRY(kept.append(run.first, std::min(run.count, index - run.index)));
                }
                release_claims(found.chain, found.shared, index);
                found.chain = std::move(kept);
                found.flaw = base::format("küme {} başka bir yerde de kullanılıyor", cluster);
            }
            if (found.chain.empty() && !entry.is_root()) {
                mend_later(parent, entry, std::nullopt, "'{}': dizin {}; kaydı silindi", path,
                           found.flaw.value_or("kümesiz"));
                return false;
            }
        } else if (!found.shared.empty()) {
            shared_.push_back({entry, path.to_string(), std::move(found.chain), std::move(found.shared)});
            return false;
        }

        if (found.flaw && found.to_valid)
            mend_later_to_valid(parent.data.first_cluster, entry, found.chain, "'{}': {}", path, *found.flaw);
        else if (found.flaw)
            mend_later(parent, entry, found.chain, "'{}': {}", path, *found.flaw);
        else if (found.tentative && !entry.is_directory())
            tentative_.emplace(*found.tentative, Tentative{entry, parent.data.first_cluster, found.chain,
                                                           *found.tentative, path.to_string()});
        else if (wanted && found.chain.size() < *wanted)
            mend_later(parent, entry, found.chain, "'{}': boyut {} (zinciri {} bayt)", path, entry.data.size,
                       geometry_.bytes_of(found.chain.size()));
        entry.chain = std::move(found.chain);
        return entry.is_directory();
    }

    // Gives up the claims from cluster `from` of the chain on, except on the clusters that others hold.
    void release_claims(const ClusterChain& chain, std::span<const uint32_t> shared, uint32_t from) {
        for (uint32_t index = from; index < chain.size(); ++index) {
            if (!std::ranges::contains(shared, index))
                check_.unclaim(chain.run_from(index).first);
        }
    }

    Result<void> walk() {
        Entry root = driver_.root();
        {
            Entry none;
            if (!TRY(check_entry(none, root, WalkPath{paths_, WalkedPaths::ROOT})) || root.chain->empty()) {
                check_.problem("kök dizin okunamadı");
                return {};
            }
        }

        std::vector<Frame> stack;
        stack.push_back({std::move(root), geometry_.root_cluster, WalkedPaths::ROOT});
        while (!stack.empty() || !doubtful_.empty()) {
            if (stack.empty()) {
                // Every entry beyond doubt has claimed its clusters.
                Doubtful later = std::move(doubtful_.front());
                doubtful_.pop_front();
                if (TRY(check_entry(later.parent, later.entry, WalkPath{paths_, later.place}.with(later.entry.name)))) {
                    const uint32_t place = paths_.below(later.place, later.entry.name);
                    stack.push_back({std::move(later.entry), later.parent.data.first_cluster, place});
                }
                continue;
            }
            Frame& frame = stack.back();
            if (!frame.opened) {
                frame.opened = true;
                ++check_.report().directories;
                const Entry parent{.attributes = attribute::DIRECTORY, .data = {.first_cluster = frame.parent}};
                TRY(driver_.check_directory(check_, frame.directory,
                                            frame.directory.is_root() ? frame.directory : parent,
                                            WalkPath{paths_, frame.place}));
            }

            const auto page = driver_.read_dir_page(frame.directory, frame.next, PAGE_ENTRIES);
            if (!page) {
                check_.problem("'{}': dizin okunamadı (bozuk)", WalkPath{paths_, frame.place});
                stack.pop_back();
                continue;
            }

            std::vector<Frame> below;
            for (Entry entry : page->entries) {
                if (is_dot(entry.name) || driver_.is_dot_entry(frame.directory, frame.parent, entry))
                    continue;
                if (!entry.is_directory())
                    ++check_.report().files;
                if (driver_.doubtful(entry)) {
                    doubtful_.push_back({frame.directory, frame.place, std::move(entry)});
                    continue;
                }
                if (TRY(check_entry(frame.directory, entry, WalkPath{paths_, frame.place}.with(entry.name)))) {
                    const uint32_t place = paths_.below(frame.place, entry.name);
                    below.push_back({std::move(entry), frame.directory.data.first_cluster, place});
                }
            }

            if (page->next)
                frame.next = *page->next;
            else
                stack.pop_back();
            for (Frame& each : below | std::views::reverse)
                stack.push_back(std::move(each));
        }
        return {};
    }

    // The first cluster from `from` on that is free and that nothing claims.
    Result<std::optional<Cluster>> spare_cluster() {
        std::optional<Cluster> found;
        TRY(driver_.scan_free(spare_from_, geometry_.end(), [&](Cluster cluster) {
            if (!check_.claimed(cluster))
                found = cluster;
            return found.has_value();
        }));
        spare_from_ = found ? *found + 1 : geometry_.end();
        return found;
    }

    // The later claim gets copies of the clusters that it shares, or, on a full volume, ends before the first.
    Result<void> separate(Shared& shared) {
        const Cluster first_shared = shared.chain.run_from(shared.indexes.front()).first;
        if (!check_.repairing()) {
            check_.problem("küme {} birden fazla yerde kullanılıyor ('{}')", first_shared, shared.path);
            return {};
        }

        ClusterChain chain;
        std::vector<std::pair<Cluster, Cluster>> copies; // From the shared cluster to its copy.
        bool full = false;
        for (uint32_t index = 0; index < shared.chain.size() && !full; ++index) {
            Cluster cluster = shared.chain.run_from(index).first;
            if (std::ranges::contains(shared.indexes, index)) {
                const std::optional<Cluster> spare = TRY(spare_cluster());
                full = !spare;
                if (full)
                    break;
                check_.claim(*spare);
                copies.emplace_back(cluster, *spare);
                cluster = *spare;
            }
            TRY(chain.append(cluster));
        }

        if (full)
            release_claims(shared.chain, shared.indexes, chain.size());

        std::vector<uint8_t> bytes(geometry_.cluster_bytes);
        return check_.mend(
            [&]() -> Result<void> {
                for (const auto& [from, to] : copies) {
                    TRY(driver_.cache_.read_data(geometry_.cluster_position(from), bytes));
                    TRY(driver_.cache_.write_data(geometry_.cluster_position(to), bytes));
                }
                return relink(shared.entry, chain);
            },
            "küme {} birden fazla yerde kullanılıyor ('{}'{})", first_shared, shared.path,
            full ? ", boş küme yok: kesildi" : "");
    }

    // Clusters marked used that nothing claims are freed; the rest that nothing claims are the free ones.
    Result<void> count_clusters() {
        CheckReport& report = check_.report();
        uint32_t leaked = 0;
        for (Cluster from = FIRST_CLUSTER; from < geometry_.end();) {
            const Cluster to = std::min<uint64_t>(uint64_t{from} + COUNT_PIECE, geometry_.end());
            ClusterChain lost;
            TRY(driver_.scan_used(from, to,
                                  [&](Cluster cluster) { return !check_.claimed(cluster) && !lost.append(cluster); }));
            TRY(driver_.scan_free(from, to, [&](Cluster cluster) {
                report.free_blocks += !check_.claimed(cluster);
                return false;
            }));

            leaked += lost.size();
            report.free_blocks += lost.size();
            if (check_.repairing() && !lost.empty()) {
                TRY(driver_.transact([&] { return driver_.free_chain({.no_fat_chain = true}, lost); }));
                report.fixes += lost.size();
            }
            from = to;
        }
        report.leaked_blocks += leaked;
        if (leaked != 0)
            check_.say("{} küme boşta ama dolu işaretli", leaked);
        return {};
    }

    Driver& driver_;
    const Driver::Geometry& geometry_;
    Check& check_;
    Marks mine_; // The clusters of the chain being followed.
    WalkedPaths paths_;
    std::vector<Mend> mends_;
    std::vector<Shared> shared_;
    std::map<Cluster, Tentative> tentative_; // By their first tentative cluster.
    std::deque<Doubtful> doubtful_;
    Cluster spare_from_ = FIRST_CLUSTER;
    uint64_t shared_steps_ = 0;
};

// Last, so that a repair says the volume is whole only together with the rest of what it mends. A mark that is this
// mount's (its own changes set it) is none of the check's: the mount goes on, and takes it away at its end.
Result<void> Driver::check_in_use_mark(Check& check) {
    if (mark_.ours() || !TRY(in_use_mark()))
        return {};
    return check.mend([&] { return set_in_use_mark(false); }, "birim kirli işaretli");
}

CheckResult Driver::check(Reporter reporter, bool repair) {
    names_.clear();
    const auto one_look = [&](Reporter to, bool mend) -> Result<CheckReport> {
        Check check{to, mend, cache_};
        TRY(Checker(*this, check).run());
        names_.clear();
        return check.report();
    };

    const auto as_text = [](FsError error) { return name(error); };
    const auto report = one_look(reporter, repair);
    if (!report || !repair)
        return report.transform_error(as_text);

    // What the repair could not mend shows in a second look.
    std::vector<std::string> left;
    const auto keep = [&](std::string_view line) {
        if (!line.contains("/3 "))
            left.emplace_back(line);
    };
    const auto again = one_look(keep, false);
    if (!again)
        return std::unexpected(as_text(again.error()));

    CheckReport result = *report;
    result.unrepaired = static_cast<uint32_t>(again->findings());
    if (result.unrepaired == 0)
        return result;
    for (const std::string& line : left)
        reporter(base::format("onarılamadı: {}", line));
    reporter(base::format("{} sorun onarılamadı", result.unrepaired));
    return result;
}

} // namespace fs::fat
