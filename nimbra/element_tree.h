// The tree a settings document's containers build, and key-path lookup in it.
#pragma once

#include <functional>
#include <string_view>

#include "nimbra/arena.h"
#include "nimbra/element_node.h"
#include "nimbra/markup_parser.h"

namespace nimbra {

class ElementTree final : public MarkupHandler {
 public:
  ElementTree() : root_(NewNode()) {}
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;

  // Back to an unnamed, empty root with no container open; every node and
  // text of the tree is gone, the old root's too (Root() gives the new one).
  // Texts that lie in `lasting`, which must then outlive the tree or the
  // next Clear, are kept as views into it instead of copies.
  void Clear(std::string_view lasting = {});
  const ElementNode& Root() const { return *root_; }

  // "PARAMS:WEATHER:VISIBILITY": the first name is the root's, each further
  // container name picks the first child of that name, the last name is the
  // leaf. A path without ':' names no container and finds nothing. Null when
  // any name does not match.
  const LeafText* FindLeaf(std::string_view keyPath) const;

  // A container with no container open names the root; its earlier content
  // stays, so a second top-level container renames the root and adds to it.
  void ContainerStart(std::string_view name, std::string_view attributes) override;
  // A leaf outside every container is ignored.
  void Leaf(std::string_view name, std::string_view value, std::string_view attributes) override;
  void ContainerEnd(std::string_view name, std::string_view attributes) override;

 private:
  ElementNode* NewNode();
  // A text as the tree keeps it: the lasting text's own, or a copy.
  std::string_view Keep(std::string_view text) {
    if (text.empty()) return {};
    // Compared as addresses: a text inside the lasting one is its own view.
    const std::less_equal<const char*> atOrBefore;
    if (atOrBefore(lasting_.data(), text.data()) &&
        atOrBefore(text.data() + text.size(), lasting_.data() + lasting_.size())) {
      return text;
    }
    return Copy(text);
  }
  std::string_view Copy(std::string_view text);

  // Nodes are never destroyed one by one: all they hold is in this memory.
  Arena memory_;
  ElementNode* root_;
  ElementNode* cursor_ = nullptr;  // the open container
  std::string_view lasting_;

  // The last container path found and its node: the weather's keys share
  // their containers, and a container may follow thousands of siblings. A
  // found path stays found, since children are only appended, until the root
  // is renamed.
  static constexpr std::size_t kFoundPathBytes = 64;
  mutable char foundPath_[kFoundPathBytes];
  mutable std::size_t foundPathSize_ = 0;
  mutable const ElementNode* found_ = nullptr;
};

// Made where the tree's notifications are defined, so that they are inlined.
extern template void ElementWalk::Report(ElementTree& handler) const;

}  // namespace nimbra
