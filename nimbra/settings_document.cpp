/*
 * Reads a settings file into memory, has it parsed into a tree and answers numeric lookups from
 * that tree. Load passes the joined text to LoadText, which replaces the stored text before the
 * tree is cleared and refilled.
 */
#include "nimbra/settings_document.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "nimbra/number_text.h"

namespace nimbra {
namespace {

struct FileCloser {
  // unique_ptr calls this for a non-null pointer only, so a failed fopen never reaches fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Text mode as the host's platform knows it, whatever this one does.
void JoinLineEnds(std::string& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the '\r' right before a '\n' goes: "a\r\r\nb" becomes "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
}

}  // namespace

void SettingsDocument::Load(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return;
  std::string text;
  char chunk[4096];
  // A read error ends the loop like the end of the file, and the text read so far is parsed.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, got);
  JoinLineEnds(text);
  LoadText(std::move(text));
}

void SettingsDocument::LoadText(std::string text) {
  text_ = std::move(text);
  tree_.Clear(text_);
  if (!text_.empty()) parser_.Parse(text_.data(), text_.size());
}

bool SettingsDocument::GetInteger(std::string_view keyPath, std::int32_t& out, std::int32_t fallback) const {
  const LeafText* leaf = tree_.FindLeaf(keyPath);
  if (leaf == nullptr) {
    out = fallback;
    return false;
  }
  // The result is dropped: true means the leaf exists, not that a number was read.
  ReadInteger(leaf->value, out);
  return true;
}

bool SettingsDocument::GetReal(std::string_view keyPath, double& out, double fallback) const {
  const LeafText* leaf = tree_.FindLeaf(keyPath);
  if (leaf == nullptr) {
    out = fallback;
    return false;
  }
  ReadReal(leaf->value, out);
  return true;
}

}  // namespace nimbra
