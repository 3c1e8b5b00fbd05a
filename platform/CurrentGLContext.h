#pragma once

// Which OpenGL context is current on this thread: the toolkit's (a window's or an offscreen
// one's) or a headless EGL one; null when none is. Only an identity to tell contexts apart,
// never dereferenced; a destroyed context's identity may come back for a new one.
const void* CurrentGLContext();

// The entry point of a GL function beyond 1.1 for the current context, null when there is
// none. Whether the context offers the function is for the caller to find out (its version
// or extensions): a dispatcher may hand out an entry point for any name.
void* GLFunction(const char* name);
