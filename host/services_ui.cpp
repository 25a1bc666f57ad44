// The services of the user interface: status and message texts, key
// commands, windows and menus.
#include "host/service_support.h"

#include <optional>
#include <string>

#include "host/ui/window_definition.h"

namespace host::implementation {

using namespace frame;
using namespace service;

// --- User interface -----------------------------------------------------------------

int FRAME_CALL HostShowStatusText(const char* text, int seconds) {
  ENTER(HostShowStatusText);
  TRACE_CALL(h, "ShowStatusText %d %s", seconds, TextArgument(text, 1024).c_str());
  std::string shown = TextArgument(text, 1024);
  // The ledger takes its copy first. The status line then takes the string by move, after which it
  // must not be read here, so the two steps cannot change places.
  h.ledger.statusTexts.push_back(StatusText{h.ledger.frame, h.ledger.simSeconds, shown, seconds});
  h.statusLine.Show(std::move(shown), seconds);
  return 0;
}

int FRAME_CALL HostShowMessage(const char* text) {
  ENTER(HostShowMessage);
  TRACE_CALL(h, "ShowMessage %s", TextArgument(text).c_str());
  // Only the latest message stays in lastMessage, while the ledger gathers them all in order.
  h.lastMessage = TextArgument(text);
  h.ledger.shownMessages.push_back(h.lastMessage);
  return 0;
}

int FRAME_CALL HostGetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers) {
  ENTER(HostGetKeyBinding);
  // A command nobody defined or stored answers key 0 and modifiers 0, which a plug-in cannot tell
  // from a binding that holds those values. Either out pointer may be null when the plug-in wants
  // just the other half.
  const ui::KeyBinding binding = h.keys.BindingOf(command).value_or(ui::KeyBinding{});
  if (key != nullptr) *key = binding.key;
  if (modifiers != nullptr) *modifiers = binding.modifiers;
  return 0;
}

int FRAME_CALL HostAddKeyCommand(Tag command, const char* label, int key, int modifiers) {
  ENTER(HostAddKeyCommand);
  TRACE_CALL(h, "AddKeyCommand %s %s %d %d", TextOf(command).chars, TextArgument(label, 256).c_str(), key, modifiers);
  // The key and modifiers are a default only. If the user stored key 65 for this command and the
  // plug-in offers 70, HostGetKeyBinding goes on answering 65.
  h.keys.Define(command, TextArgument(label, 256), ui::KeyBinding{key, modifiers}, CallerReference(h));
  return 0;
}

int FRAME_CALL HostReportKeyCommand(Tag command) {
  ENTER(HostReportKeyCommand);
  TRACE_CALL(h, "ReportKeyCommand %s", TextOf(command).chars);
  // The report is recorded as it comes, without looking up whether the command was ever defined.
  h.ledger.reportedCommands.push_back(command);
  return 0;
}

int FRAME_CALL HostOpenWindow(Tag window, const char* file, InstanceRecord* record) {
  ENTER(HostOpenWindow);
  const bool faulted = Faulted(h, FaultSite::kOpenWindow, "HostOpenWindow");
  // A window that is already open answers 0 before its record or file is looked at, so a repeated
  // call neither replaces the window nor reads the file again. The fault check above has already
  // run by then.
  if (h.windows.IsOpen(window)) return 0;
  // The open window keeps this pointer, so it has to be a live record from HostNewInstanceRecord
  // before anything is stored.
  if (!h.IsLiveRecord(record)) {
    Refuse(h, "HostOpenWindow", "with a record HostNewInstanceRecord did not give");
    return 0;
  }
  if (faulted) return 0;
  const std::string name = TextArgument(file, 260);
  const std::optional<std::string> text = ReadAddOnFile(h, name, FaultSite::kReadWindowFile);
  // Filled in only when there was text to parse, which is why the malformed note below is made
  // only if text is present. An unreadable file and a malformed one both answer 0 but leave
  // different traces.
  files::DefinitionProblem problem;
  std::optional<ui::WindowDefinition> definition =
      text ? ui::ParseWindowDefinition(*text, &problem) : std::optional<ui::WindowDefinition>();
  if (!definition) {
    if (text) NoteMalformed(h, name, problem);
    h.ledger.Trace("OpenWindow " + name + (text ? " (malformed)" : " (unreadable)"));
    return 0;
  }
  // The definition is moved because nothing needs it afterwards. The name is copied, since the
  // trace on the next line still reads it.
  h.windows.Open(ui::OpenWindow{window, name, std::move(*definition), record, CallerReference(h)});
  TRACE_CALL(h, "OpenWindow %s %s", TextOf(window).chars, name.c_str());
  return 1;
}

int FRAME_CALL HostCloseWindow(Tag window) {
  ENTER(HostCloseWindow);
  TRACE_CALL(h, "CloseWindow %s", TextOf(window).chars);
  return h.CloseWindow(window, true) ? 1 : 0;
}

int FRAME_CALL HostIsWindowOpen(Tag window) {
  ENTER(HostIsWindowOpen);
  return h.windows.IsOpen(window) ? 1 : 0;
}

int FRAME_CALL HostAddMenu(int zero, Tag bar, Tag menu, const char* title) {
  ENTER(HostAddMenu);
  TRACE_CALL(h, "AddMenu %s %s %s", TextOf(bar).chars, TextOf(menu).chars, TextArgument(title, 256).c_str());
  // A nonzero first argument is refused, but the menu is still added. The two menu item services
  // below treat it the same way.
  if (zero != 0) Refuse(h, "HostAddMenu", "with a first argument other than 0");
  // Answers 0 when this bar already has a menu with this tag, and the menu that is there keeps its
  // title and owner.
  return h.menus.AddMenu(bar, menu, TextArgument(title, 256), CallerReference(h)) ? 1 : 0;
}

int FRAME_CALL HostAddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text) {
  ENTER(HostAddMenuItem);
  TRACE_CALL(h, "AddMenuItem %s %s %s", TextOf(menu).chars, TextOf(item).chars, TextArgument(text, 256).c_str());
  if (zero != 0) Refuse(h, "HostAddMenuItem", "with a first argument other than 0");
  // The answer 0 covers two cases: the menu does not exist yet, or it already has an item with
  // this tag. A menu must therefore be added before its items.
  return h.menus.AddItem(bar, menu, item, TextArgument(text, 256)) ? 1 : 0;
}

int FRAME_CALL HostCheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked) {
  ENTER(HostCheckMenuItem);
  TRACE_CALL(h, "CheckMenuItem %s %s %d", TextOf(menu).chars, TextOf(item).chars, marked);
  if (zero != 0) Refuse(h, "HostCheckMenuItem", "with a first argument other than 0");
  // Any nonzero value marks the item, so 1 and -1 do the same, and 0 clears the mark.
  return h.menus.Check(bar, menu, item, marked != 0) ? 1 : 0;
}

}  // namespace host::implementation
