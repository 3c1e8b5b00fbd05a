/*
 * Holds the fixed list of keys and mouse actions with their descriptions and commands, and gives
 * it out read-only. KeyTable returns the rows, and KeyGroupTitle turns a row's group into its
 * heading. Nothing here handles input: a caller reads a row's command and acts on it.
 */
#include "view/KeyTable.h"

namespace {
// Rows of one group stand together, in the order of KeyGroup, so a reader that starts a heading
// whenever the group changes gets each heading once. Every mouse row has kNone, but kNone does not
// mean a mouse action: Ctrl+C and Esc are keys. F1 and ? share kKeySheet, so a search by command
// can meet two rows. A key row's text has to stay in Qt's portable form, while a mouse row's text
// is free wording.
constexpr KeyEntry kKeys[] = {
    {KeyGroup::kReplay, "Space", false, "Play or pause", KeyCommand::kPlayPause},
    {KeyGroup::kReplay, "Left", false, "Back one record", KeyCommand::kStepBack},
    {KeyGroup::kReplay, "Right", false, "On one record", KeyCommand::kStepForward},
    {KeyGroup::kReplay, "Shift+Left", false, "Back ten records", KeyCommand::kStepBackTen},
    {KeyGroup::kReplay, "Shift+Right", false, "On ten records", KeyCommand::kStepForwardTen},
    {KeyGroup::kReplay, "Home", false, "First record", KeyCommand::kFirst},
    {KeyGroup::kReplay, "End", false, "Last record", KeyCommand::kLast},

    {KeyGroup::kCamera, "Left drag", true, "Turn the eye about the look-at point",
     KeyCommand::kNone},
    {KeyGroup::kCamera, "Right or middle drag", true, "Move eye and look-at point sideways",
     KeyCommand::kNone},
    {KeyGroup::kCamera, "Wheel", true, "Move the eye towards or away from the look-at point",
     KeyCommand::kNone},
    {KeyGroup::kCamera, "Shift+Wheel", true, "Narrow or widen the field of view",
     KeyCommand::kNone},
    {KeyGroup::kCamera, "Double click", true, "Look at the point under the pointer",
     KeyCommand::kNone},
    {KeyGroup::kCamera, "Ctrl+Shift+C", false, "Copy the camera as command-line options",
     KeyCommand::kCopyCamera},

    {KeyGroup::kViews, "1", false, "Front", KeyCommand::kViewFront},
    {KeyGroup::kViews, "3", false, "Side (from +x)", KeyCommand::kViewSide},
    {KeyGroup::kViews, "5", false, "Opposite side (from -x)", KeyCommand::kViewOppositeSide},
    {KeyGroup::kViews, "7", false, "Top", KeyCommand::kViewTop},
    {KeyGroup::kViews, "0", false, "Back to the start camera", KeyCommand::kViewStart},
    {KeyGroup::kViews, "F", false, "Frame the object and both fingers", KeyCommand::kFrameObject},
    {KeyGroup::kViews, "T", false, "Keep the look-at point on the object as it moves",
     KeyCommand::kTracking},

    {KeyGroup::kDocks, "Click or drag in a plot", true, "Go to that time", KeyCommand::kNone},
    {KeyGroup::kDocks, "Wheel in a plot", true, "Zoom the time axis", KeyCommand::kNone},
    {KeyGroup::kDocks, "Right or middle drag in a plot", true, "Move the time axis",
     KeyCommand::kNone},
    {KeyGroup::kDocks, "Ctrl+C", false, "Copy the selected values (in the Values window)",
     KeyCommand::kNone},

    {KeyGroup::kContacts, "]", false, "Next span where a fingertip reaches in",
     KeyCommand::kNextPenetration},
    {KeyGroup::kContacts, "[", false, "Previous span where a fingertip reaches in",
     KeyCommand::kPreviousPenetration},
    {KeyGroup::kContacts, "G", false, "Show or hide the first fingertip's trail",
     KeyCommand::kTrailTip1},
    {KeyGroup::kContacts, "H", false, "Show or hide the second fingertip's trail",
     KeyCommand::kTrailTip2},
    {KeyGroup::kContacts, "J", false, "Show or hide the object's trail", KeyCommand::kTrailObject},

    {KeyGroup::kHelp, "F1", false, "Show this sheet", KeyCommand::kKeySheet},
    {KeyGroup::kHelp, "?", false, "Show this sheet", KeyCommand::kKeySheet},
    {KeyGroup::kHelp, "Esc", false, "Close this sheet (so does any other key or a click)",
     KeyCommand::kNone},
};
}  // namespace

// The span points into a constant array that lasts as long as the program, so callers may keep it.
// Its length comes from the array, so a new row needs no count changed.
std::span<const KeyEntry> KeyTable() {
    return kKeys;
}

const char* KeyGroupTitle(KeyGroup group) {
    // Without a default case a compiler can warn when a new KeyGroup value has no title.
    switch (group) {
        case KeyGroup::kReplay:
            return "Replay bar";
        case KeyGroup::kCamera:
            return "Free camera (while no Zoom or Rotate is chosen)";
        case KeyGroup::kViews:
            return "Views";
        case KeyGroup::kDocks:
            return "Plot and Values windows";
        case KeyGroup::kContacts:
            return "Contacts (with --contacts or --trails N)";
        case KeyGroup::kHelp:
            return "This sheet";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}
