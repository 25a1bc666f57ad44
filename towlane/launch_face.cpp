/*
 * Turns key presses, the menu item and the window's buttons into changes of requestedCount,
 * startPending and attach in the shared LaunchState. TimeSlice later reads the count and the
 * attach flag, so no glider is built or moved from a handler. DefineKeyCommands has to run first
 * for the default keys to exist.
 */
#include "towlane/launch_face.h"

#include <cstdint>

#include "frame/entry.h"
#include "frame/services.h"
#include "frame/tags.h"
#include "towlane/launch_objects.h"

namespace towlane {
namespace {

using namespace frame::tag;

struct Binding {
  std::int32_t key = 0;
  std::int32_t modifiers = 0;
};

Binding BindingOf(frame::Tag command) {
  // Both fields start at zero, which DefineIfUnbound reads as no binding.
  Binding b;
  frame::HostGetKeyBinding(command, &b.key, &b.modifiers);
  return b;
}

void DefineIfUnbound(frame::Tag command, const char* label, int modifiers) {
  const Binding b = BindingOf(command);
  if (b.key == 0 && b.modifiers == 0) frame::HostAddKeyCommand(command, label, kAttachKey, modifiers);
}

}  // namespace

void DefineKeyCommands() {
  // Both commands use the same key and differ only in the modifier value, 0 or 1.
  DefineIfUnbound(atch, "Glider Attached", 0);
  DefineIfUnbound(dtch, "Glider Detached", 1);
}

int FRAME_CALL DLLOnKey(int key, int modifiers) {
  LaunchState& s = State();
  if (s.requestedCount == 0) return 0;
  // The bindings are fetched on each press, so a changed key assignment applies at once.
  const Binding attachKey = BindingOf(atch);
  const Binding releaseKey = BindingOf(dtch);
  int used = 0;
  if (key == attachKey.key && modifiers == attachKey.modifiers) {
    frame::HostReportKeyCommand(atch);
    s.attach = 1;
    used = 1;
  }
  // Tested after attach, so release wins when both share a binding.
  if (key == releaseKey.key && modifiers == releaseKey.modifiers) {
    frame::HostReportKeyCommand(dtch);
    s.attach = 0;
    // With the pending mark gone, the next lbtn press withdraws the launch instead of confirming
    // it.
    s.startPending = 0;
    used = 1;
  }
  return used;
}

void FRAME_CALL DLLOnMenuSetup() {
  frame::HostAddMenu(0, MBar, qora, "Plugins");
  frame::HostAddMenuItem(0, MBar, qora, twln, "Towlane");
}

// The four tests are independent; the button tests ignore the event tag.
void FRAME_CALL DLLOnInterfaceEvent(int, frame::Tag window, frame::Tag control, frame::Tag event, frame::Tag item) {
  LaunchState& s = State();
  if (event == slct && control == qora && item == twln && frame::HostIsWindowOpen(twln) == 0) {
    frame::InstanceRecord* record = nullptr;
    frame::NewInstance(&record, 0);
    frame::HostOpenWindow(twln, kWindowFile, record);
    frame::HostCheckMenuItem(0, MBar, qora, twln, 1);
  }
  if (event == clos && window == twln) frame::HostCheckMenuItem(0, MBar, qora, twln, 0);
  if (window == twln && control == sbtn && s.requestedCount == 0) {
    s.startPending = 1;
    s.requestedCount = 1;
  }
  if (window == twln && control == lbtn && s.requestedCount != 0) {
    // The first lbtn press after sbtn finds startPending set and keeps the count. A later press
    // finds it clear and sets the count to 0, which makes the next time slice remove the gliders.
    if (s.startPending == 0) s.requestedCount = 0;
    s.startPending = 0;
    if (frame::HostIsWindowOpen(twln) != 0) frame::HostCloseWindow(twln);
  }
}

}  // namespace towlane
