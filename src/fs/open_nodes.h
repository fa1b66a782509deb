// The nodes of one volume that somebody has open, by the number that the file system tells its files apart with.
#pragma once

#include <algorithm>
#include <map>
#include <memory>

#include "base/function_ref.h"
#include "base/try.h"
#include "fs/file_system.h"

namespace fs {

template <std::derived_from<Node> OpenNode>
class OpenNodes {
public:
    // The node that is open under this number, or else `fresh`, which then is.
    std::shared_ptr<OpenNode> share(uint64_t id, OpenNode fresh) {
        if (auto open = find(id))
            return open;

        auto node = std::make_shared<OpenNode>(std::move(fresh));
        put(id, node);
        return node;
    }

    void put(uint64_t id, const std::shared_ptr<OpenNode>& node) {
        // Closing a file takes no lock and tells nobody, so closed nodes are swept out here.
        if (nodes_.size() >= sweep_at_) {
            std::erase_if(nodes_, [](const auto& entry) { return entry.second.expired(); });
            sweep_at_ = std::max(2 * nodes_.size(), FIRST_SWEEP);
        }
        nodes_[id] = node;
    }

    // Frees the number for another file, and returns the node if it is open.
    std::shared_ptr<OpenNode> take(uint64_t id) {
        auto node = find(id);
        nodes_.erase(id);
        return node;
    }

    void mark_removed(std::optional<uint64_t> id) {
        if (const auto node = id ? take(*id) : nullptr)
            node->removed = true;
    }

    // Calls `visit` for every open node, and forgets those for which it answers true.
    void sweep(base::FunctionRef<bool(OpenNode&)> visit) {
        std::erase_if(nodes_, [&](const auto& entry) {
            const auto node = entry.second.lock();
            return !node || visit(*node);
        });
    }

    // A node that this table handed out, unless its file is gone.
    static Result<OpenNode*> alive(Node& node) {
        if (node.removed)
            return std::unexpected(FsError::NotFound);
        return static_cast<OpenNode*>(&node);
    }

private:
    static constexpr size_t FIRST_SWEEP = 64;

    std::shared_ptr<OpenNode> find(uint64_t id) const {
        const auto found = nodes_.find(id);
        return found == nodes_.end() ? nullptr : found->second.lock();
    }

    std::map<uint64_t, std::weak_ptr<OpenNode>> nodes_;
    size_t sweep_at_ = FIRST_SWEEP;
};

} // namespace fs
