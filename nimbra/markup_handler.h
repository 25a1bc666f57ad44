// What a settings document's reading reports, and how deep it reads.
#pragma once

#include <string_view>

namespace nimbra {

// The document is the first level; the content of a container at level n
// is level n + 1. A level deeper than this is read as holding no elements,
// so that no document, however nested, can exhaust the reader's memory;
// settings documents are three levels deep.
inline constexpr int kMaxMarkupLevels = 64;

// Notified in document order. The views point into the parsed text and are
// valid during the call only.
class MarkupHandler {
 public:
  virtual ~MarkupHandler() = default;
  virtual void ContainerStart(std::string_view name, std::string_view attributes) = 0;
  virtual void Leaf(std::string_view name, std::string_view value, std::string_view attributes) = 0;
  virtual void ContainerEnd(std::string_view name, std::string_view attributes) = 0;
};

}  // namespace nimbra
