/*
 * Turns command ids into actions on the document, its file, the view and the transport: one switch
 * picks the work and hands it to the module that does it. Commands that edit samples take the undo
 * snapshot first, then change the samples, then mark the window for repainting; a declined
 * snapshot ends them before anything changes. Save and Save As return 0 when the file was written
 * and 1 when it was not, and QuerySaveChanges relies on that before New or Exit drops the
 * document. Other commands return 0.
 */
#include "document/command_dispatcher.h"

#include <cstdio>
#include <cstring>

#include "audio/playback.h"
#include "document/keyboard_navigation.h"
#include "document/sound_document.h"
#include "editing/edit_operations.h"
#include "editing/undo.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"
#include "view/view_geometry.h"

using namespace platform;

namespace {

const char* documentName() { return fileTitle[0] ? fileTitle : "file"; }

void invalidate() { RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE); }

// The undo gate: false when the user declined to go on without a snapshot.
bool gate(std::int32_t extra) { return SaveUndo(extra) != 0; }

// A cancelled dialog and a failed write both return 1 and leave the modified flag alone, so the
// user is still asked about the changes later.
std::int16_t saveAs() {
    if (!GetSaveFileName(&ofn)) return 1;
    ShowTitledCaption();
    if (!SaveFile(filePath)) return 1;
    modified = 0;
    return 0;
}

std::int16_t save() {
    // A document without a title has no file yet, so it goes through the dialog first.
    if (fileTitle[0] == 0) return saveAs();
    if (!SaveFile(filePath)) return 1;
    modified = 0;
    return 0;
}

void toggleScale() {
    const HMENU menu = GetMenu(hwndMain);
    // The check mark in the menu is itself the setting, with no separate variable here to keep in
    // step.
    const bool checked = GetMenuState(menu, IDM_SCALE, MF_BYCOMMAND) & MF_CHECKED;
    CheckMenuItem(menu, IDM_SCALE, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
    invalidate();
}

void chooseUnit(std::uint16_t id) {
    const HMENU menu = GetMenu(hwndMain);
    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    // The two unit ids must add up to 503, so that subtracting one gives the other. Renumbering
    // either of them breaks this line.
    CheckMenuItem(menu, static_cast<std::uint16_t>(503 - id), MF_BYCOMMAND | MF_UNCHECKED);
    UpdateReadout(0, selStart, 0xFF);
}

// A modal dialog from the dialog tables; 0 when it was cancelled or does not exist yet.
std::intptr_t runDialog(const char* templateName, LPARAM param = 0) {
    // DialogBoxParam reports failure as -1, which the callers' plain truth tests would take for a
    // confirmed dialog.
    const std::intptr_t result = DialogBoxParam(hInst, templateName, hwndMain, nullptr, param);
    return result == -1 ? 0 : result;
}

} // namespace

// True means the caller may discard the document: nothing was modified, the user answered No, or
// the save returned 0. Cancel, a cancelled file dialog and a failed write all give false.
bool QuerySaveChanges() {
    if (modified == 0) return true;
    const int answer = AskQuestion("Save changes to %s?", documentName(), 1);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return SendMessage(hwndMain, WM_COMMAND, IDM_SAVE, 0) == 0;
    return true;
}

std::int16_t DispatchCommand(std::uint16_t id, std::uint16_t /*lParamLow*/, std::uint16_t /*lParamHigh*/) {
    switch (id) {
    case IDM_NEW:
        if (QuerySaveChanges()) ResetDocument();
        return 0;
    case IDM_OPEN:
        OpenDocument();
        EnableTransportButtons();
        return 0;
    case IDM_SAVE:
        return save();
    case IDM_SAVEAS:
        return saveAs();
    case IDM_EXIT:
        if (QuerySaveChanges()) DestroyWindow(hwndMain);
        return 0;
    case IDM_ABOUT:
        runDialog("AboutBox");
        return 0;
    case IDM_DEVICES:
        runDialog("DeviceSelect");
        EnableTransportButtons();
        return 0;
    case IDM_PLAYBACK:
        runDialog("Playback");
        EnableTransportButtons();
        return 0;

    case IDM_UNDO:
        RestoreUndo();
        invalidate();
        return 0;
    case IDM_CUT:
        if (!gate(0)) return 0;
        // The samples are deleted only once the clipboard has them, so a failed copy loses
        // nothing.
        if (CopyToClipboard()) DeleteSelection();
        invalidate();
        return 0;
    case IDM_COPY:
        CopyToClipboard();
        return 0;
    case IDM_PASTE:
        // The paste replaces the selection itself once it has a block to paste, so a paste
        // without Sonquill data on the clipboard (Shift+Ins works while the item is greyed)
        // leaves the selection in place instead of deleting it.
        if (!gate(0)) return 0;
        PasteFromClipboard();
        invalidate();
        return 0;
    case IDM_DELETE:
        if (!gate(0)) return 0;
        DeleteSelection();
        invalidate();
        return 0;
    case IDM_DUPLICATE:
        if (!gate(0)) return 0;
        OpenGap();
        invalidate();
        return 0;
    case IDM_ERASE:
        if (!gate(0)) return 0;
        EraseSelection();
        invalidate();
        return 0;
    case IDM_INSERTSILENCE:
        if (!gate(0)) return 0;
        // The order matters: OpenGap moves the sound up from the start of the selection, leaving
        // the selected samples there twice, and EraseSelection then silences one copy. Erasing
        // first would silence the only copy and then duplicate the silence.
        OpenGap();
        EraseSelection();
        invalidate();
        return 0;

    // The processing commands take their undo snapshot here; their parameter dialogs and
    // operations are not built yet, so after the gate they change nothing.
    case IDM_ECHO:
        if (!gate(1000) || !runDialog("EchoParam")) return 0;
        return 0;
    case IDM_VOLUME:
        if (!gate(0) || !runDialog("Volume")) return 0;
        return 0;
    case IDM_APPROXIMATE:
        if (!gate(0) || !runDialog("Deviate")) return 0;
        return 0;
    case IDM_REVERSE:
        gate(0);
        return 0;
    case IDM_LOWPASS:
    case IDM_BANDPASS:
    case IDM_HIGHPASS:
    case IDM_BANDREJECT:
        // The id goes along as the dialog parameter, since the four filter commands share one
        // template.
        if (!gate(0) || !runDialog("FilterParam", id)) return 0;
        return 0;
    case IDM_POLARFFT:
    case IDM_RECTFFT:
    case IDM_AUTOSPECTRUM:
        gate(sampleCount);
        return 0;
    case IDM_POLARIFT:
    case IDM_RECTIFT:
        gate(0);
        return 0;
    case IDM_COSINE:
    case IDM_SQUARE:
    case IDM_TRIANGLE:
    case IDM_SAWTOOTH:
    case IDM_NOISE:
        return 0;

    case IDM_ZOOM:
        ZoomToSelection();
        return 0;
    case IDM_SCALE:
        toggleScale();
        return 0;
    case IDM_SECONDS:
    case IDM_SAMPLES:
        chooseUnit(id);
        return 0;

    case IDM_HELPINDEX:
        WinHelp(hwndMain, helpPath, HELP_INDEX, 0);
        return 0;
    case IDM_HELPCONTROLS:
        // With HELP_KEY the data argument is the address of the keyword to look up, hence the
        // cast.
        WinHelp(hwndMain, helpPath, HELP_KEY, reinterpret_cast<std::uintptr_t>("Sonquill"));
        return 0;
    case IDM_HELPONHELP:
        WinHelp(hwndMain, helpPath, HELP_HELPONHELP, 0);
        return 0;

    case IDM_PLAY:
    case IDM_LOOPPLAY:
        PlayCommand(id);
        return 0;
    case IDM_STOP:
        StopCommand();
        return 0;
    case IDM_RECORD:
        RecordCommand();
        return 0;

    case IDM_REWIND:
    case IDM_TOEND:
        NavigationCommand(id);
        return 0;
    default:
        // Navigation ids are recognised by two number ranges, so a new id inside either range
        // lands in NavigationCommand unless it gets a case above. Ids outside them are ignored.
        if ((id >= IDM_ZOOMOUT && id <= IDM_CTRLEND) || (id >= IDM_SHIFTLEFT && id <= IDM_CTRLSHIFTRIGHT))
            NavigationCommand(id);
        return 0;
    }
}
