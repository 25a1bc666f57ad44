// A settings document: the file's text, the tree its elements build, and
// numeric lookups by key path. Made for one read and discarded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nimbra/element_tree.h"
#include "nimbra/markup_parser.h"

namespace nimbra {

class SettingsDocument {
 public:
  SettingsDocument() = default;
  SettingsDocument(const SettingsDocument&) = delete;
  SettingsDocument& operator=(const SettingsDocument&) = delete;

  // Reads the whole file as text (a carriage return and line feed pair
  // becomes one line feed) and parses it. A file that cannot be opened
  // changes nothing. Throws only what the standard containers throw.
  void Load(const std::string& path);
  // Takes `text` as the document: clears the tree, then parses it unless it
  // is empty.
  void LoadText(std::string text);

  // Not found: `out` = `fallback`, false. Found: true, and `out` takes the
  // value text read as a number, or keeps what it held when the text holds
  // none or one out of the type's range.
  bool GetInteger(std::string_view keyPath, std::int32_t& out, std::int32_t fallback) const;
  bool GetReal(std::string_view keyPath, double& out, double fallback) const;

  const ElementTree& Tree() const { return tree_; }

 private:
  std::string text_;
  ElementTree tree_;
  MarkupParser parser_{tree_};
};

}  // namespace nimbra
