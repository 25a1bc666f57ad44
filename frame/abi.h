// How functions cross the boundary between the host and a plug-in library.
#pragma once

// Exports, callbacks and host services use the platform's standard C calling
// convention; on the host's 32-bit platform that is cdecl, named explicitly so
// a compiler default can never change it.
#if defined(_WIN32) && defined(__i386__)
#define FRAME_CALL __cdecl
#else
#define FRAME_CALL
#endif

// The five entry points are the only symbols a plug-in library exports.
#if defined(_WIN32)
#define FRAME_EXPORT extern "C" __declspec(dllexport)
#else
#define FRAME_EXPORT extern "C" __attribute__((visibility("default")))
#endif
