#pragma once

// How far a one-line edit field scrolls its text to the left when the text cursor stands at the
// text's end, where writing a text leaves it: not at all while the text and the cursor fit the
// line, otherwise from where it was scrolled before just far enough that the cursor stays in
// view. Widths in pixels; lineWidth is the room between the field's text margins.
int ScrollForTextEnd(int textWidth, int lineWidth, int previousScroll);
