#pragma once

#include <span>

// Every key and mouse action of the analysis windows, in one table: the replay bar, the free
// camera and its views, the camera commands and the key sheet bind their keys from it, and the
// key sheet lists it, so a key cannot be bound without its line.
enum class KeyGroup { kReplay, kCamera, kViews, kDocks, kContacts, kHelp };

enum class KeyCommand {
    kNone,  // a mouse action, or a key a window handles itself
    kPlayPause,
    kStepBack,
    kStepForward,
    kStepBackTen,
    kStepForwardTen,
    kFirst,
    kLast,
    kViewFront,
    kViewSide,
    kViewOppositeSide,
    kViewTop,
    kViewStart,
    kFrameObject,
    kTracking,
    kCopyCamera,
    kKeySheet,
    kNextPenetration,
    kPreviousPenetration,
    kTrailTip1,
    kTrailTip2,
    kTrailObject,
};

struct KeyEntry {
    KeyGroup group;
    const char* keys;  // in Qt's portable text ("Shift+Left"), or a mouse action
    bool mouse;        // keys names a mouse action, not a key
    const char* what;
    KeyCommand command;
};

std::span<const KeyEntry> KeyTable();
// The heading a group has on the sheet.
const char* KeyGroupTitle(KeyGroup group);
