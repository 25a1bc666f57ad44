// The launch system's face to the user: its key commands, the menu item
// that opens the launch window, and the window's two buttons. Handlers only
// set flags; the next time slice does the work.
#pragma once

#include "frame/abi.h"
#include "frame/records.h"

namespace towlane {

inline constexpr const char* kWindowFile = "Towlane.win";
inline constexpr int kAttachKey = 14;

// [startup] Defines attach and release where the host holds no binding yet.
void DefineKeyCommands();
// 1 when the key is the binding of attach or release.
int FRAME_CALL DLLOnKey(int key, int modifiers);
void FRAME_CALL DLLOnMenuSetup();
// The first argument is not read.
void FRAME_CALL DLLOnInterfaceEvent(int, frame::Tag window, frame::Tag control, frame::Tag event, frame::Tag item);

}  // namespace towlane
