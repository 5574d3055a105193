/*
 * Passes dropped files to the main window, wherever they land.
 */
#include "mainframe/filedrop.h"

#include "mainframe/mainframe.h"

bool DrawingDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    // False when no name ends in ".tri".
    return frame_.OpenDroppedFiles(files);
}
