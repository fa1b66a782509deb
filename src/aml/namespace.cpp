// Declaration, removal and lookup of names.
#include "aml/namespace.h"

#include <algorithm>

#include "aml/limits.h"

namespace aml::namespace_ {

Namespace::Namespace() {
    nodes_.push_back({.object = {value::Scope{}}, .parent = ROOT, .children = {}, .name = "\\___"});
    for (const std::string_view scope : {"_GPE", "_PR_", "_SB_", "_SI_", "_TZ_"})
        add(ROOT, scope, {value::Scope{}});

    add(ROOT, "_GL_", {value::Mutex{}});
    add(ROOT, "_REV", {value::Name{Value::integer(2)}});
    // Firmware compares this with fixed texts to decide which features to offer.
    add(ROOT, "_OS_", {value::Name{Value::string("Microsoft Windows NT")}});
}

NodeIndex Namespace::add(NodeIndex parent, NameSeg name, value::Object object) {
    const auto [entry, is_new] = nodes_[parent].children.try_emplace(name, nodes_.size());
    if (!is_new) {
        value::Object& existing = nodes_[entry->second].object;
        if (existing.is<value::Scope, value::External>())
            existing = std::move(object);
        return entry->second;
    }

    if (const auto removed = removed_.extract({parent, name})) {
        entry->second = removed.mapped();
        nodes_[removed.mapped()].object = std::move(object);
        return removed.mapped();
    }

    nodes_.push_back({.object = std::move(object), .parent = parent, .children = {}, .name = name});
    return nodes_.size() - 1;
}

void Namespace::remove(NodeIndex index) {
    std::vector<NodeIndex> pending{index};
    while (!pending.empty()) {
        const NodeIndex next = pending.back();
        pending.pop_back();

        const Node& node = nodes_[next];
        for (const auto& [name, child] : node.children)
            pending.push_back(child);
        nodes_[node.parent].children.erase(node.name);
        removed_.emplace(Placement{node.parent, node.name}, next);
    }
}

std::optional<NodeIndex> Namespace::child(NodeIndex parent, NameSeg name) const {
    const auto& children = nodes_[parent].children;
    const auto entry = children.find(name);
    if (entry == children.end())
        return std::nullopt;
    return entry->second;
}

std::vector<NodeIndex> Namespace::children_of(NodeIndex parent) const {
    std::vector<NodeIndex> children;
    for (const auto& [name, child] : nodes_[parent].children)
        children.push_back(child);
    return children;
}

NodeIndex Namespace::follow_alias(NodeIndex index) const {
    for (size_t link = 0; link < limits::ALIAS_LINKS; ++link) {
        const auto* alias = nodes_[index].object.get_if<value::Alias>();
        if (!alias)
            break;
        index = alias->node;
    }
    return index;
}

NodeIndex Namespace::start_of(NodeIndex scope, const NamePath& path) const {
    NodeIndex node = path.absolute ? ROOT : scope;
    for (size_t step = 0; step < path.parents; ++step)
        node = nodes_[node].parent;
    return node;
}

std::optional<NodeIndex> Namespace::search_upward(NodeIndex scope, NameSeg name) const {
    for (;; scope = nodes_[scope].parent) {
        const auto found = child(scope, name);
        if (found || scope == ROOT)
            return found;
    }
}

std::optional<NodeIndex> Namespace::resolve(NodeIndex scope, const NamePath& path) const {
    if (path.segments.empty())
        return start_of(scope, path);

    std::optional<NodeIndex> found;
    if (path.segments.size() == 1 && !path.absolute && path.parents == 0)
        found = search_upward(scope, path.segments.front());
    else if (const auto placement = resolve_parent(scope, path))
        found = child(placement->parent, placement->name);
    return found.transform([&](NodeIndex index) { return follow_alias(index); });
}

std::optional<Placement> Namespace::resolve_parent(NodeIndex scope, const NamePath& path) const {
    if (path.segments.empty())
        return std::nullopt;

    NodeIndex parent = start_of(scope, path);
    for (const NameSeg segment : std::span{path.segments}.first(path.segments.size() - 1)) {
        const auto next = child(parent, segment);
        if (!next)
            return std::nullopt;
        parent = *next;
    }
    return Placement{parent, path.segments.back()};
}

std::string Namespace::path_of(NodeIndex index) const {
    NamePath path{.segments = {}, .absolute = true};
    for (; index != ROOT; index = nodes_[index].parent)
        path.segments.push_back(nodes_[index].name);
    std::ranges::reverse(path.segments);
    return interp::path_text(path);
}

} // namespace aml::namespace_
