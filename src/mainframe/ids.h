#pragma once

// Command identifiers sent by the menu bar, the toolbar and the context
// menus, and the window identifiers of the toolbar and the canvas.
// The values are fixed: the same identifier ties a menu item, a tool and a
// context-menu item to one handler of the main window's event table.
enum CommandId
{
    ID_NEW = 0,
    ID_OPEN = 1,
    ID_SAVE = 2,
    ID_EXIT = 3,
    ID_TRAIT = 4,
    ID_COLOR = 5,
    ID_MANAGE = 6,
    ID_VERSION = 7,
    ID_TOOLBAR = 8,
    ID_HELP = 9,
    ID_TOOLBAR_WINDOW = 10,
    ID_DRAW = 11,
    ID_CANVAS = 12,
    ID_POPUP_FILE = 13,
    ID_POPUP_MANAGE = 14,
    ID_POPUP_CURRENT = 15,
    ID_TRI_SUPPR = 16,
    ID_TRI_PROP = 17,
    ID_TRI_UP = 18,
    ID_TRI_DOWN = 19,
    ID_BGCOLOR = 20,
    // Keyboard shortcuts of the main window alone (Ctrl-Z, Ctrl-Y, Ctrl-D).
    ID_UNDO = 21,
    ID_REDO = 22,
    ID_DRAW_KEY = 23,
    // The view commands of the "Affichage" menu.
    ID_ZOOM_FIT = 24,
    ID_ZOOM_ACTUAL = 25,
    ID_ZOOM_IN = 26,
    ID_ZOOM_OUT = 27,
    // The drawing taken out as a picture: "Exporter une image…" and
    // "Imprimer…" of the "Fichier" menu, and Ctrl-Shift-C, which copies it.
    ID_EXPORT_IMAGE = 30,
    ID_PRINT = 31,
    ID_COPY_PICTURE = 32,
};
