// Four-character tags: the host's names for kinds, types, messages, menus,
// windows, controls, events, parameters and key commands.
#pragma once

#include <cstdint>

namespace frame {

// First character in the most significant byte; compared as whole values,
// so case matters.
using Tag = std::uint32_t;

constexpr Tag MakeTag(const char (&text)[5]) {
  return (Tag(std::uint8_t(text[0])) << 24) | (Tag(std::uint8_t(text[1])) << 16) | (Tag(std::uint8_t(text[2])) << 8) |
         Tag(std::uint8_t(text[3]));
}

// A tag's four characters and a terminator, for traces and texts.
struct TagText {
  char chars[5];
};
constexpr TagText TextOf(Tag tag) {
  return TagText{{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), '\0'}};
}

// The vocabulary every plug-in and the host share.
namespace tag {
inline constexpr Tag subs = MakeTag("subs");  // instance kind: subsystem
inline constexpr Tag view = MakeTag("view");  // kind towlane registers its window under
inline constexpr Tag wind = MakeTag("wind");  // kind towlane answers its window under
inline constexpr Tag vxlo = MakeTag("vxlo");
inline constexpr Tag thra = MakeTag("thra");
inline constexpr Tag mtwl = MakeTag("mtwl");
inline constexpr Tag twln = MakeTag("twln");
inline constexpr Tag nmbr = MakeTag("nmbr");
inline constexpr Tag setd = MakeTag("setd");  // message id: set data
inline constexpr Tag real = MakeTag("real");  // data kind: double
inline constexpr Tag cptr = MakeTag("cptr");  // data kind: pointer to text
inline constexpr Tag user = MakeTag("user");  // vexilo's parameter
inline constexpr Tag atch = MakeTag("atch");  // key command: attach
inline constexpr Tag dtch = MakeTag("dtch");  // key command: release
inline constexpr Tag MBar = MakeTag("MBar");  // the host's menu bar
inline constexpr Tag qora = MakeTag("qora");  // towlane's menu "Plugins"
inline constexpr Tag slct = MakeTag("slct");  // event: menu item chosen
inline constexpr Tag clos = MakeTag("clos");  // event: window closed
inline constexpr Tag sbtn = MakeTag("sbtn");  // towlane window: start
inline constexpr Tag lbtn = MakeTag("lbtn");  // towlane window: confirm or stop
}  // namespace tag

static_assert(tag::setd == 0x73657464);
static_assert(tag::subs == 0x73756273 && tag::view == 0x76696577 && tag::wind == 0x77696e64);
static_assert(tag::real == 0x7265616c && tag::cptr == 0x63707472 && tag::user == 0x75736572);
static_assert(tag::atch == 0x61746368 && tag::dtch == 0x64746368 && tag::MBar == 0x4d426172);
static_assert(tag::slct == 0x736c6374 && tag::clos == 0x636c6f73);
static_assert(tag::sbtn == 0x7362746e && tag::lbtn == 0x6c62746e);

}  // namespace frame
