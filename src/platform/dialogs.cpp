// Message boxes, the open and save dialogs, dialog boxes and the help viewer.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/qt_host.h"
#include "platform/testing_internal.h"

namespace platform {

namespace {

// Runs a dialog in a nested loop. With an owner the dialog is modal to it; without one the
// other windows stay usable, as a box with no owner leaves the main window usable.
int runNested(QDialog& dialog, bool modal, const std::function<void(QWidget*)>& interact) {
    // EnterModal and LeaveModal must stay paired, and both branches below reach LeaveModal. An
    // early return added between them would break the pair.
    host::EnterModal();
    // exec() and loop.exec() block, so the interaction is queued as a zero-delay timer and runs
    // once the nested loop is turning. With the dialog as its context object, the call is dropped
    // if the dialog is destroyed first.
    if (interact) QTimer::singleShot(0, &dialog, [&dialog, interact] { interact(&dialog); });
    int result;
    if (modal) {
        result = dialog.exec();
    } else {
        // show() returns at once, so a local loop does the waiting. The connection is made before
        // show(), so an early close cannot be missed and leave the loop running.
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.setWindowModality(Qt::NonModal);
        dialog.show();
        loop.exec();
        result = dialog.result();
    }
    host::LeaveModal();
    return result;
}

// Null when no window is found for the handle; the Qt dialog is then built without a parent.
QWidget* ownerWidget(HWND owner) {
    host::Window* w = host::FindWindow(owner);
    return w ? w->widget.data() : nullptr;
}

// The answer when no button gave one: Cancel where the box offers it, otherwise No, otherwise OK.
// The low four bits of the style choose the button set, so MB_YESNO | MB_ICONQUESTION (0x24) masks
// to 0x04 and gives IDNO.
int fallbackAnswer(std::uint16_t style) {
    switch (style & 0x0F) {
    case MB_YESNOCANCEL:
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

} // namespace

// The box is recorded before an answer is looked for, so the record also holds boxes that are
// never shown. A prepared code is returned straight away; otherwise a real box opens, and
// a.interact, if set, operates it.
int MessageBox(HWND owner, const char* text, const char* title, std::uint16_t style) {
    testing_internal::RecordBox(text ? text : "", title ? title : "", style, owner);
    testing_internal::PendingAnswer a = testing_internal::TakeAnswer(testing_internal::Answer::Code);
    if (a.kind == testing_internal::Answer::Code) return a.code;
    // In strict mode a box without a prepared answer is noted and answered here, because a real
    // one would block the run waiting for a click.
    if (a.kind == testing_internal::Answer::None && testing_internal::Strict()) {
        testing_internal::NoteUnanswered();
        return fallbackAnswer(style);
    }

    QMessageBox box(ownerWidget(owner));
    box.setWindowTitle(QString::fromUtf8(title ? title : ""));
    box.setText(QString::fromUtf8(text ? text : ""));
    // Bits 4 to 7 of the style choose the icon, independently of the buttons in bits 0 to 3.
    switch (style & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // One table serves both directions: it supplies the Qt buttons to show and later turns the
    // clicked one back into the platform's id.
    struct Button { QMessageBox::StandardButton qt; int id; };
    std::vector<Button> buttons;
    switch (style & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.qt;
    box.setStandardButtons(set);
    // The first button of the table becomes the default, so Enter means OK or Yes. Qt looks the
    // button up among those already in the box, so this has to follow setStandardButtons.
    box.setDefaultButton(buttons.front().qt);
    if ((style & 0x0F) == MB_OK) box.setEscapeButton(QMessageBox::Ok);
    runNested(box, owner != 0, a.interact);
    // clickedButton() is null when the box ended without a click; the fallback answer is then
    // returned.
    QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked && box.standardButton(clicked) == b.qt) return b.id;
    return fallbackAnswer(style);
}

// ---- open and save dialogs -------------------------------------------------------------------

namespace {

// "Wave Files (*.WAV)\0*.WAV\0..." becomes Qt's list of filters; the patterns match any case.
QStringList filterList(const char* pairs) {
    // Name and pattern alternate, and an empty name ends the list: "All\0*.*\0\0" gives the single
    // entry "All (*.*)". A null list gives no filters.
    QStringList out;
    for (const char* p = pairs; p && *p;) {
        const char* name = p;
        p += std::strlen(p) + 1;
        const char* pattern = p;
        // A name with no pattern after it is dropped and ends the list, so p does not run past the
        // final terminator.
        if (!*pattern) break;
        p += std::strlen(p) + 1;
        QString patterns = QString::fromUtf8(pattern);
        // The record separates patterns with semicolons, Qt with spaces: "*.wav;*.snd" becomes
        // "*.wav *.snd".
        patterns.replace(';', ' ');
        QString label = QString::fromUtf8(name);
        // Qt reads the patterns from the parentheses; keep the label as the program wrote it
        // when it already shows them.
        if (!label.contains('(')) label += " (" + patterns + ")";
        out << label;
    }
    return out;
}

// Whether the chosen path and its name fit the record's buffers. A path that does not fit is
// refused rather than cut: a shortened path would name another file.
bool fits(const OPENFILENAME* r, const QString& path) {
    // Sizes are counted in UTF-8 bytes, as copyOut writes them, not in characters. The comparison
    // is >= because the terminator needs a byte too: a buffer of 128 takes at most 127 bytes. A
    // null buffer sets no limit.
    const QByteArray full = path.toUtf8();
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (r->lpstrFile && static_cast<std::uint32_t>(full.size()) >= r->nMaxFile) return false;
    if (r->lpstrFileTitle && static_cast<std::uint32_t>(name.size()) >= r->nMaxFileTitle) return false;
    return true;
}

// Callers check fits() first; without that, snprintf would silently cut a long path.
void copyOut(OPENFILENAME* r, const QString& path) {
    const QByteArray full = path.toUtf8();
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (r->lpstrFile && r->nMaxFile) std::snprintf(r->lpstrFile, r->nMaxFile, "%s", full.constData());
    if (r->lpstrFileTitle && r->nMaxFileTitle) std::snprintf(r->lpstrFileTitle, r->nMaxFileTitle, "%s", name.constData());
    // Both offsets index the full path in bytes. For "/tmp/a.wav" the slash is at 4 and the dot at
    // 6, giving 5 and 7. Without a slash the name starts at 0. A dot before the last slash belongs
    // to a directory, so the extension offset is then 0.
    const int slash = static_cast<int>(full.lastIndexOf('/'));
    r->nFileOffset = static_cast<std::uint16_t>(slash + 1);
    const int dot = static_cast<int>(full.lastIndexOf('.'));
    r->nFileExtension = static_cast<std::uint16_t>(dot > slash ? dot + 1 : 0);
}

// The record is written only on success; after a cancel or a refusal its path and filter index are
// as the caller left them.
bool fileDialog(OPENFILENAME* r, bool save) {
    testing_internal::PendingAnswer a = testing_internal::TakeAnswer(testing_internal::Answer::Path);
    if (a.kind == testing_internal::Answer::Path) {
        // An empty prepared path stands for a cancelled dialog. One that does not fit is refused
        // without the message and second try the real dialog offers.
        if (a.path.empty() || !fits(r, QString::fromStdString(a.path))) return false;
        copyOut(r, QString::fromStdString(a.path));
        return true;
    }
    if (a.kind == testing_internal::Answer::None && testing_internal::Strict()) {
        testing_internal::NoteUnanswered();
        return false;
    }
    QFileDialog dialog(ownerWidget(r->hwndOwner));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // An existing name is accepted without a question, so confirming an overwrite is left to the
    // caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Clearing CaseSensitive lets the pattern "*.WAV" list "song.wav" as well.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (r->lpstrTitle) dialog.setWindowTitle(QString::fromUtf8(r->lpstrTitle));
    else dialog.setWindowTitle(save ? "Save As" : "Open");
    const QStringList filters = filterList(r->lpstrFilter);
    dialog.setNameFilters(filters);
    // nFilterIndex counts from 1. With 0 or a number past the list, Qt's own selection stays.
    if (r->nFilterIndex >= 1 && r->nFilterIndex <= static_cast<std::uint32_t>(filters.size()))
        dialog.selectNameFilter(filters[static_cast<int>(r->nFilterIndex) - 1]);
    if (r->lpstrDefExt) dialog.setDefaultSuffix(QString::fromUtf8(r->lpstrDefExt));
    if (r->lpstrInitialDir) dialog.setDirectory(QString::fromUtf8(r->lpstrInitialDir));
    // This comes after lpstrInitialDir so that the folder of the current file wins. Only saving
    // also preselects the file's name.
    if (r->lpstrFile && r->lpstrFile[0]) {
        const QFileInfo current(QString::fromUtf8(r->lpstrFile));
        dialog.setDirectory(current.absolutePath());
        if (save) dialog.selectFile(current.fileName());
    }
    // The prepared interaction drives the first round only. If the path is too long, the same
    // dialog opens again without it, so the refused choice is not replayed for ever.
    for (std::function<void(QWidget*)> interact = a.interact;; interact = nullptr) {
        if (runNested(dialog, true, interact) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        if (fits(r, dialog.selectedFiles().first())) break;
        QMessageBox tooLong(QMessageBox::Warning, dialog.windowTitle(),
                            "The path of this file is too long. Choose a shorter name or another folder.",
                            QMessageBox::Ok, &dialog);
        runNested(tooLong, true, nullptr);
    }
    // The filter the user ended on goes back counted from 1, ready to be passed in again by the
    // next call.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (index >= 0) r->nFilterIndex = static_cast<std::uint32_t>(index + 1);
    copyOut(r, dialog.selectedFiles().first());
    return true;
}

} // namespace

bool GetOpenFileName(OPENFILENAME* record) { return fileDialog(record, false); }
bool GetSaveFileName(OPENFILENAME* record) { return fileDialog(record, true); }

// ---- dialog boxes ----------------------------------------------------------------------------

std::intptr_t DialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC procedure) {
    return DialogBoxParam(instance, name, owner, procedure, 0);
}

// No dialog templates are registered yet: every template is unknown.
std::intptr_t DialogBoxParam(HINSTANCE, const char*, HWND, DLGPROC, LPARAM) { return -1; }

bool EndDialog(HWND, std::intptr_t) { return false; }

// ---- help ------------------------------------------------------------------------------------

namespace {
// The viewer deletes itself when closed, and QPointer then turns null, so the next call builds a
// new one instead of using a dead pointer.
QPointer<QTextBrowser> helpViewer;
} // namespace

bool WinHelp(HWND owner, const char* helpFile, std::uint16_t command, std::uintptr_t data) {
    // data is read as a string pointer for HELP_KEY only; with other commands it may be a plain
    // number and must not be dereferenced.
    const std::string key = command == HELP_KEY && data ? reinterpret_cast<const char*>(data) : "";
    testing_internal::RecordHelp(helpFile ? helpFile : "", command, key);
    if (command == HELP_QUIT) {
        if (helpViewer) helpViewer->close();
        return true;
    }
    QFile file(QString::fromUtf8(helpFile ? helpFile : ""));
    // Help on help uses built-in text and opens no file. For other commands the file is opened
    // before the strict check below, so a missing help file is reported in tests too.
    if (command != HELP_HELPONHELP && !file.open(QIODevice::ReadOnly)) {
        const std::string text = std::string("Cannot find the help file ") + (helpFile ? helpFile : "") + ".";
        MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (testing_internal::Strict()) return true; // tests record the call; no viewer window
    if (!helpViewer) {
        helpViewer = new QTextBrowser;
        helpViewer->setAttribute(Qt::WA_DeleteOnClose);
        helpViewer->resize(560, 480);
    }
    if (command == HELP_HELPONHELP) {
        helpViewer->setWindowTitle("Help on Help");
        helpViewer->setHtml("<h2>Using the help viewer</h2><p>The index lists the topics. Click a link to "
                            "open a topic; the viewer's window can stay open while you work.</p>");
    } else {
        helpViewer->setWindowTitle("Sonquill Help");
        helpViewer->setHtml(QString::fromUtf8(file.readAll()));
        // The anchor exists only once the page is loaded, so scrolling follows setHtml.
        if (!key.empty()) helpViewer->scrollToAnchor(QString::fromStdString(key));
    }
    helpViewer->show();
    helpViewer->raise();
    return true;
}

} // namespace platform
