// The ACPI namespace: a tree of named objects, kept in an arena and addressed by index. The arena moves when it grows,
// so nobody holds a reference to a node while AML runs.
#pragma once

#include <map>
#include <vector>

#include "aml/name_path.h"
#include "aml/object.h"

namespace aml::namespace_ {

struct Node {
    value::Object object;
    NodeIndex parent; // the root is its own parent
    std::map<NameSeg, NodeIndex> children;
    NameSeg name;
    // A method whose last call used up its whole time is not run again until `rested_ns`, on the interpreter's
    // clock; the rest doubles each time that it does so once more.
    bool stalled = false;
    uint64_t rested_ns = 0;
    uint64_t rest_ns = 0;
};

// Where a declaration goes: the enclosing node and the new name.
struct Placement {
    NodeIndex parent;
    NameSeg name;

    auto operator<=>(const Placement&) const = default;
};

class Namespace {
public:
    // Holds the root and the objects that ACPI predefines.
    Namespace();

    Node& operator[](NodeIndex index) { return nodes_[index]; }
    const Node& operator[](NodeIndex index) const { return nodes_[index]; }

    // Every index below this is valid, though its node may have been removed.
    size_t size() const { return nodes_.size(); }
    size_t attached_count() const { return nodes_.size() - removed_.size(); }

    // Gives the node that now bears the name. The first definition wins; only Scope and External placeholders are
    // replaced.
    NodeIndex add(NodeIndex parent, NameSeg name, value::Object object);
    // Detaches the node and all below it. Declaring the same name there again revives it, so the arena does not grow
    // with every call of a method that declares objects.
    void remove(NodeIndex index);

    std::optional<NodeIndex> child(NodeIndex parent, NameSeg name) const;
    // In name order. It is a copy, so AML may run while the caller goes through it.
    std::vector<NodeIndex> children_of(NodeIndex parent) const;
    NodeIndex follow_alias(NodeIndex index) const;
    // Looks a path up by ACPI's rules: a lone segment is searched for in the enclosing scopes too.
    std::optional<NodeIndex> resolve(NodeIndex scope, const NamePath& path) const;
    std::optional<Placement> resolve_parent(NodeIndex scope, const NamePath& path) const;

    std::string path_of(NodeIndex index) const;

    // Calls `visit(index, node)` for every attached node, depth first, siblings in name order.
    void walk(auto&& visit) const {
        std::vector<NodeIndex> pending{ROOT};
        while (!pending.empty()) {
            const NodeIndex index = pending.back();
            pending.pop_back();

            const Node& node = nodes_[index];
            visit(index, node);
            for (auto entry = node.children.rbegin(); entry != node.children.rend(); ++entry)
                pending.push_back(entry->second);
        }
    }

private:
    NodeIndex start_of(NodeIndex scope, const NamePath& path) const;
    std::optional<NodeIndex> search_upward(NodeIndex scope, NameSeg name) const;

    std::vector<Node> nodes_;
    std::map<Placement, NodeIndex> removed_;
};

} // namespace aml::namespace_

namespace aml {
using namespace_::Namespace;
}
