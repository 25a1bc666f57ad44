#include "nimbra/element_tree.h"

namespace nimbra {
namespace {

const ElementNode* FirstChildNamed(const ElementNode& node, std::string_view name) {
  for (const auto& child : node.children) {
    if (child->name == name) return child.get();
  }
  return nullptr;
}

}  // namespace

void ElementTree::Clear() {
  root_.name.clear();
  root_.attributes.clear();
  root_.leaves.clear();
  root_.children.clear();
  root_.parent = nullptr;
  cursor_ = nullptr;
}

const LeafText* ElementTree::FindLeaf(std::string_view keyPath) const {
  const std::size_t lastColon = keyPath.rfind(':');
  if (lastColon == std::string_view::npos) return nullptr;
  const std::string_view containers = keyPath.substr(0, lastColon);
  const std::string_view leaf = keyPath.substr(lastColon + 1);

  const ElementNode* node = nullptr;
  for (std::size_t start = 0;;) {
    const std::size_t colon = containers.find(':', start);
    const std::string_view name = containers.substr(start, colon - start);
    node = node == nullptr ? (root_.name == name ? &root_ : nullptr) : FirstChildNamed(*node, name);
    if (node == nullptr) return nullptr;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  const auto found = node->leaves.find(leaf);
  return found == node->leaves.end() ? nullptr : &found->second;
}

void ElementTree::ContainerStart(std::string_view name, std::string_view attributes) {
  if (cursor_ == nullptr) {
    root_.name = name;
    root_.attributes = attributes;
    root_.parent = nullptr;
    cursor_ = &root_;
    return;
  }
  auto node = std::make_unique<ElementNode>();
  node->name = name;
  node->attributes = attributes;
  node->parent = cursor_;
  cursor_->children.push_back(std::move(node));
  cursor_ = cursor_->children.back().get();
}

void ElementTree::Leaf(std::string_view name, std::string_view value, std::string_view attributes) {
  if (cursor_ == nullptr) return;
  LeafText& leaf = cursor_->leaves[std::string(name)];
  leaf.value = value;
  leaf.attributes = attributes;
}

void ElementTree::ContainerEnd(std::string_view, std::string_view) {
  if (cursor_ != nullptr) cursor_ = cursor_->parent;
}

}  // namespace nimbra
