#pragma once

#include <string>

// True when an X display can be opened; otherwise says why.
bool XDisplayAvailable(std::string* why);
