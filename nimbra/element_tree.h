// The tree a settings document's containers build, and key-path lookup in it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nimbra/markup_parser.h"

namespace nimbra {

struct LeafText {
  std::string value;  // unchanged, white space included
  std::string attributes;
};

// One container element.
struct ElementNode {
  std::string name;
  std::string attributes;  // kept, never interpreted
  // Compared exactly; a later leaf of the same name replaces the earlier one.
  std::map<std::string, LeafText, std::less<>> leaves;
  std::vector<std::unique_ptr<ElementNode>> children;  // document order, duplicates allowed
  ElementNode* parent = nullptr;                       // used while building
};

class ElementTree final : public MarkupHandler {
 public:
  ElementTree() = default;
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;

  // Back to an unnamed, empty root with no container open.
  void Clear();
  const ElementNode& Root() const { return root_; }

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
  ElementNode root_;
  ElementNode* cursor_ = nullptr;  // the open container
};

}  // namespace nimbra
