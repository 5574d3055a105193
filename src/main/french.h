#pragma once

// Makes every text that the toolkit shows French, whatever the user's
// locale: wxWidgets' own texts from its catalog "wxstd-3.2", and GTK's (the
// file chooser, its questions) from GTK's catalog through gettext. Call it
// before the toolkit starts. Only the messages category changes: numbers and
// the drawing files keep the "C" conventions.
void UseFrench();
