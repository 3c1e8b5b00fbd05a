#pragma once

// The GL driver (Mesa's software rasteriser with its LLVM, or a hardware driver) takes tens of
// milliseconds to load and set up for a display. Started on a thread of its own while the
// toolkit makes the application object and the menus, that time is spent side by side with
// theirs, and the view's first context finds the driver in place.

// Opens a connection of its own to the X display Qt will use (-display or DISPLAY) and sets
// the driver up on it, on a new thread.
void StartGLDriverWarmUp(const char* display);
// Waits for the warm-up, if one was started; call before the first GL window is made, so only
// one thread sets GLX up at a time.
void WaitForGLDriverWarmUp();
// Once the view has its own context: the warm-up's connection is closed (the driver stays
// loaded for the view's context).
void EndGLDriverWarmUp();
