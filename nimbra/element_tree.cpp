/*
 * Builds a tree from container and leaf notifications and answers key-path lookups in it.
 * ContainerStart, Leaf and ContainerEnd work on one cursor, the open container, so they must
 * arrive in document order. Nodes and copied texts share one arena, and Clear replaces them
 * together. FindLeaf remembers the last container path it found for the next lookup.
 */
#include "nimbra/element_tree.h"

#include <cstring>
#include <new>

namespace nimbra {
namespace {

const ElementNode* FirstChildNamed(const ElementNode& node, std::string_view name) {
  for (const ElementNode* child : node.children) {
    if (child->name == name) return child;
  }
  return nullptr;
}

}  // namespace

ElementNode* ElementTree::NewNode() {
  return new (memory_.Allocate(sizeof(ElementNode), alignof(ElementNode))) ElementNode();
}

std::string_view ElementTree::Copy(std::string_view text) {
  char* kept = static_cast<char*>(memory_.Allocate(text.size(), 1));
  std::memcpy(kept, text.data(), text.size());
  return {kept, text.size()};
}

// Release comes before NewNode, which would otherwise make the root in memory about to be freed;
// cursor_ and found_ point into the old blocks and are dropped.
void ElementTree::Clear(std::string_view lasting) {
  // A settings text's tree takes a few times its size.
  memory_.Release(4 * lasting.size());
  lasting_ = lasting;
  root_ = NewNode();
  cursor_ = nullptr;
  found_ = nullptr;
}

const LeafText* ElementTree::FindLeaf(std::string_view keyPath) const {
  const std::size_t lastColon = keyPath.rfind(':');
  if (lastColon == std::string_view::npos) return nullptr;
  const std::string_view containers = keyPath.substr(0, lastColon);
  const std::string_view leaf = keyPath.substr(lastColon + 1);

  if (found_ != nullptr && containers == std::string_view(foundPath_, foundPathSize_)) {
    return found_->leaves.find(leaf);
  }
  const ElementNode* node = nullptr;
  for (std::size_t start = 0;;) {
    const std::size_t colon = containers.find(':', start);
    // At the last name colon is npos, and substr cuts the oversized count to the rest.
    const std::string_view name = containers.substr(start, colon - start);
    node = node == nullptr ? (root_->name == name ? root_ : nullptr) : FirstChildNamed(*node, name);
    if (node == nullptr) return nullptr;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // A longer path does not fit foundPath_; it is walked each time and leaves the remembered one in
  // place.
  if (containers.size() <= kFoundPathBytes) {
    std::memcpy(foundPath_, containers.data(), containers.size());
    foundPathSize_ = containers.size();
    found_ = node;
  }
  return node->leaves.find(leaf);
}

void ElementTree::ContainerStart(std::string_view name, std::string_view attributes) {
  if (cursor_ == nullptr) {
    root_->name = Keep(name);
    root_->attributes = Keep(attributes);
    root_->parent = nullptr;
    cursor_ = root_;
    found_ = nullptr;  // paths found under its old name
    return;
  }
  ElementNode* node = NewNode();
  node->name = Keep(name);
  node->attributes = Keep(attributes);
  node->parent = cursor_;
  cursor_->children.Add(memory_, node);
  cursor_ = node;
}

void ElementTree::Leaf(std::string_view name, std::string_view value, std::string_view attributes) {
  if (cursor_ == nullptr) return;
  auto* leaf = new (memory_.Allocate(sizeof(LeafMap::Entry), alignof(LeafMap::Entry)))
      LeafMap::Entry{Keep(name), LeafText{Keep(value), Keep(attributes)}, nullptr};
  cursor_->leaves.Append(leaf);
}

// The root's parent is null, so its end leaves no container open, and Leaf drops what follows
// until the next ContainerStart.
void ElementTree::ContainerEnd(std::string_view, std::string_view) {
  if (cursor_ != nullptr) cursor_ = cursor_->parent;
}

template void ElementWalk::Report(ElementTree& handler) const;

}  // namespace nimbra
