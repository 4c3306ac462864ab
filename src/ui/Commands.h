#pragma once
// The window's command numbers and the one table of keyboard shortcuts that reach them.
// The frame puts the shortcuts on its menu items; the form reads the same table for the
// edit keys, which its text fields would otherwise handle past the enabling rules.

#include <QKeyCombination>

enum Command : int {
    kCmdOpen = 57601,
    kCmdPrint = 57607,
    kCmdExit = 57602,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdCut = 57635,
    kCmdCopy = 57634,
    kCmdPaste = 57637,
    kCmdClear = 57632,
    kCmdSelectAll = 57642,
    kCmdDeleteLensName = 32772,
    kCmdZoomIn = 32773,
    kCmdZoomOut = 32774,
    kCmdPreferences = 32775,
    kCmdHelp = 32776,
    kCmdAppAbout = 57664,
    kCmdSeries = 32777, // the series window, which the frame opens
};

// One shortcut of a command; a command may have several.
struct Accelerator
{
    QKeyCombination keys;
    Command command;
};

// Zoom in sits on Ctrl with the shifted plus key; Ctrl++ is what its menu text says, so
// the plus key reached without Shift (another layout, the keypad) zooms in as well.
inline constexpr Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_O, kCmdOpen},
    {Qt::CTRL | Qt::Key_P, kCmdPrint},
    {Qt::CTRL | Qt::Key_Z, kCmdUndo},
    {Qt::CTRL | Qt::Key_Y, kCmdRedo},
    {Qt::CTRL | Qt::Key_X, kCmdCut},
    {Qt::SHIFT | Qt::Key_Delete, kCmdCut},
    {Qt::CTRL | Qt::Key_C, kCmdCopy},
    {Qt::CTRL | Qt::Key_Insert, kCmdCopy},
    {Qt::CTRL | Qt::Key_V, kCmdPaste},
    {Qt::SHIFT | Qt::Key_Insert, kCmdPaste},
    {Qt::CTRL | Qt::Key_A, kCmdSelectAll},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Plus, kCmdZoomIn},
    {Qt::CTRL | Qt::Key_Plus, kCmdZoomIn},
    {Qt::CTRL | Qt::Key_Minus, kCmdZoomOut},
    {Qt::Key_F1, kCmdHelp},
};

// Whether a command is one of the edit commands that act on the focused text field.
constexpr bool IsEditCommand(int command)
{
    switch (command) {
    case kCmdUndo:
    case kCmdRedo:
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdClear:
    case kCmdSelectAll: return true;
    default: return false;
    }
}
