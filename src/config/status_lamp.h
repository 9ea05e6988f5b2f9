#pragma once
// A lamp of the System Status areas: a status label lit grey, lime or red.

class QLabel;

// Lights the label in the colour ("grey", "lime", "red") through its palette's text colour, under the
// area's fixed style sheet; the "lamp" property names the colour for tests and tools.
void SetLamp(QLabel *label, const char *colour);
