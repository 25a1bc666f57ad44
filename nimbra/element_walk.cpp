#include "nimbra/element_walk.h"

#include <algorithm>
#include <cstring>

namespace nimbra {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;
// Open elements: one a level, below the deepest level read.
constexpr int kMaxOpen = kMaxMarkupLevels;
static_assert(kMaxOpen <= OpenNames::kMaxNames);

// Tags are short and close together: the first characters are looked at
// one by one, which is cheaper than a library call there.
std::size_t NextOpening(std::string_view text, std::size_t from) {
  for (const std::size_t stop = std::min(text.size(), from + 16); from < stop; ++from) {
    if (text[from] == '<') return from;
  }
  return text.find('<', from);
}

// Names are short: compared in place, not by a library call.
bool Same(const char* at, std::string_view name) {
  if (name.size() > 16) return std::memcmp(at, name.data(), name.size()) == 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (at[i] != name[i]) return false;
  }
  return true;
}

// From a '<' to the first '>' after it. Each "</" within begins a closing
// tag that ends at that '>', since a name holds no '>'.
struct Tag {
  std::size_t open = 0;
  std::size_t close = 0;
  std::size_t space = 0;  // the first in it, or `close`
  // A short tag with one "</": where it is.
  std::size_t closing = kNpos;
  // A long tag, or one with two "</": the closing tag of a name, if any,
  // is the one that ends it, and is looked for by the name's length.
  bool wide = false;
  bool inner = false;  // a '<' after its first, or wide
};

constexpr std::size_t kShortTag = 64;

// The characters a tag's reading stops at.
struct Stops {
  bool at[256] = {};
  constexpr Stops() {
    at[static_cast<unsigned char>('>')] = at[static_cast<unsigned char>('<')] = at[static_cast<unsigned char>(' ')] =
        true;
  }
};
constexpr Stops kStops;

// False when no '>' follows `open`.
inline bool ReadTag(std::string_view text, std::size_t open, Tag& tag) {
  const char* t = text.data();
  const std::size_t n = text.size();
  std::size_t closing = open + 1 < n && t[open + 1] == '/' ? open : kNpos;
  std::size_t space = kNpos;
  bool inner = false;
  std::size_t i = open + 1;
  for (const std::size_t stop = std::min(n, open + kShortTag);; ++i) {
    while (i < stop && !kStops.at[static_cast<unsigned char>(t[i])]) ++i;
    if (i == stop) break;
    if (t[i] == '>') {
      tag.open = open;
      tag.close = i;
      tag.space = space == kNpos ? i : space;
      tag.closing = closing;
      tag.wide = false;
      tag.inner = inner;
      return true;
    }
    if (t[i] == ' ') {
      if (space == kNpos) space = i;
    } else {  // a '<'
      inner = true;
      if (i + 1 < n && t[i + 1] == '/') {
        if (closing != kNpos) break;
        closing = i;
      }
    }
  }
  const void* close = std::memchr(t + i, '>', n - i);
  if (close == nullptr) return false;
  tag.open = open;
  tag.close = static_cast<std::size_t>(static_cast<const char*>(close) - t);
  if (space == kNpos) {
    const void* found = std::memchr(t + i, ' ', tag.close - i);
    space = found == nullptr ? tag.close : static_cast<std::size_t>(static_cast<const char*>(found) - t);
  }
  tag.space = space;
  tag.closing = kNpos;
  tag.wide = true;
  tag.inner = true;
  return true;
}

// The name a short tag's one closing tag closes.
std::string_view ClosedName(std::string_view text, const Tag& tag) {
  return text.substr(tag.closing + 2, tag.close - tag.closing - 2);
}

// Where the closing tag of `name` in the tag starts; npos when it holds none.
inline std::size_t ClosingOf(std::string_view text, const Tag& tag, std::string_view name) {
  if (!tag.wide) {
    const std::size_t at = tag.closing;
    return at != kNpos && tag.close - at - 2 == name.size() && Same(text.data() + at + 2, name) ? at : kNpos;
  }
  if (tag.close - tag.open < name.size() + 2) return kNpos;
  const std::size_t at = tag.close - name.size() - 2;
  return text[at] == '<' && text[at + 1] == '/' && Same(text.data() + at + 2, name) ? at : kNpos;
}

// The tag read as an element's start tag: its name ends at its first space,
// or before the '/' of a self-closing tag (text[open] is '<', so the
// character before the '>' always exists). Only a space ends a name; a tab
// or a line break belongs to it.
bool SelfClosing(std::string_view text, const Tag& tag) { return text[tag.close - 1] == '/'; }

std::string_view NameOf(std::string_view text, const Tag& tag) {
  const std::size_t end = std::min(tag.space, SelfClosing(text, tag) ? tag.close - 1 : tag.close);
  return text.substr(tag.open + 1, end - tag.open - 1);
}

}  // namespace

bool ElementWalk::Read(std::string_view text) {
  notes_.Cut(0);
  if (text.size() >= kLongest) return false;
  text_ = text;
  names_.Reset(keys_);
  struct Open {
    std::string_view name;
    std::size_t notes;  // how many were taken before it; its own is next
    bool started;       // a tag met in its content: a container
    bool live;          // its content's level is being read
    bool plain;         // its name holds no '<', so its closing tag holds one "</"
  };
  Open stack[kMaxOpen];
  int depth = 0;
  bool documentLive = true;
  const auto live = [&]() -> bool& { return depth == 0 ? documentLive : stack[depth - 1].live; };
  const auto note = [&](const Tag& tag, std::uint32_t container) {
    const bool selfClosing = SelfClosing(text, tag);
    const std::size_t end = selfClosing ? tag.close - 1 : tag.close;
    return Note{static_cast<std::uint32_t>(tag.open), static_cast<std::uint32_t>(std::min(tag.space, end)),
                static_cast<std::uint32_t>(end) | container, selfClosing ? kEmpty : 0};
  };

  // `closed` ends at the closing tag at `closing`, in the tag at `open`.
  const auto close = [&](int closed, std::size_t closing, std::size_t open) {
    // Those inside it have not ended in their levels: their levels stop
    // where they start, and nothing of them is told.
    if (closed + 1 < depth) notes_.Cut(stack[closed + 1].notes);
    for (; depth > closed; --depth) names_.Pop();
    Open& element = stack[depth];
    if (closing > open) element.started = true;  // its content holds this tag's '<'
    if (element.name.empty()) return;
    Note& own = notes_[element.notes];
    if (element.started) {
      own.value = static_cast<std::uint32_t>(notes_.Size() - 1 - element.notes);
    } else {  // a leaf after all: nothing was noted after it
      own.end &= ~kContainer;
      own.value = static_cast<std::uint32_t>(closing);
    }
  };

  Tag tag;
  for (std::size_t p = 0; depth > 0 || documentLive; p = tag.close + 1) {
    const std::size_t open = NextOpening(text, p);
    if (open != kNpos && depth > 0 && stack[depth - 1].plain) {
      // Most often, the closing tag of the innermost element, and no other's.
      const std::string_view name = stack[depth - 1].name;
      const std::size_t end = open + name.size() + 2;
      if (end < text.size() && text[open + 1] == '/' && text[end] == '>' && Same(text.data() + open + 2, name)) {
        tag.close = end;
        close(depth - 1, open, open);
        continue;
      }
    }
    if (open == kNpos || !ReadTag(text, open, tag)) break;
    if (depth > 0) {
      // The outermost element it closes. The open names differ, so a tag of
      // one closing tag that closes the innermost element closes no other.
      int closed = OpenNames::kNone;
      std::size_t closing = kNpos;
      if (tag.wide) {
        for (int i = 0; i < depth && closed == OpenNames::kNone; ++i) {
          closing = ClosingOf(text, tag, stack[i].name);
          if (closing != kNpos) closed = i;
        }
      } else if (tag.closing != kNpos) {
        closing = tag.closing;
        closed = ClosingOf(text, tag, stack[depth - 1].name) != kNpos ? depth - 1 : names_.Find(ClosedName(text, tag));
      }
      if (closed != OpenNames::kNone) {
        close(closed, closing, open);
        continue;
      }
      stack[depth - 1].started = true;
    }
    if (!live()) continue;
    const std::string_view name = NameOf(text, tag);
    if (SelfClosing(text, tag)) {
      if (!name.empty()) notes_.Add(note(tag, 0));
      continue;
    }
    // An element inside one of its own name ends where that one does, past
    // its level's end.
    if (names_.Push(name) != OpenNames::kNone) {
      live() = false;
      continue;
    }
    Open& pushed = stack[depth++];  // field by field, as OpenNames::Add says why
    pushed.name = name;
    pushed.notes = notes_.Size();
    // Noted as a container from the start, and made a leaf if it closes
    // with no tag inside: its note is written once, where it stays.
    if (!name.empty()) notes_.Add(note(tag, kContainer));
    pushed.started = false;
    pushed.live = depth + 1 <= kMaxMarkupLevels;
    pushed.plain = !tag.inner;
  }
  if (depth > 0) notes_.Cut(stack[0].notes);  // no closing tag after
  return true;
}

}  // namespace nimbra
