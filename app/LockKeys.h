#pragma once

// The lock keys the status bar shows, as the keyboard's indicators say.
struct LockKeyState {
    bool kana = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Reads the indicators from the X server; a key whose indicator the keyboard lacks is off.
LockKeyState QueryLockKeys();
