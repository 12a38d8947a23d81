// The clipboard over Qt's: a registered format is a private MIME type named after it.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>
#include <string>

#include "platform/clipboard.h"
#include "platform/memory.h"

namespace platform {
namespace {
std::map<std::uint16_t, QString> formats;
std::map<QString, std::uint16_t> formatIds;
HWND openedBy = 0;
bool isOpen = false;
HGLOBAL lastRead = 0; // the block GetClipboardData handed out; the clipboard owns it
// The clipboard bytes lastRead was made from. Holding them keeps their storage alive, so the
// same storage met again means the same data, and the block is handed out again uncopied.
QByteArray lastBytes;
QMimeData* pending = nullptr;

QString mimeFor(std::uint16_t format) {
    auto it = formats.find(format);
    return it == formats.end() ? QString() : it->second;
}
void dropLastRead() {
    if (lastRead) GlobalFree(lastRead);
    lastRead = 0;
    lastBytes = QByteArray();
}
} // namespace

std::uint16_t RegisterClipboardFormat(const char* name) {
    if (!name || !*name) return 0;
    const QString mime = QStringLiteral("application/x-") + QString::fromUtf8(name).toLower() + QStringLiteral("-samples");
    auto it = formatIds.find(mime);
    if (it != formatIds.end()) return it->second;
    const std::uint16_t id = static_cast<std::uint16_t>(0xC000 + formats.size());
    formats[id] = mime;
    formatIds[mime] = id;
    return id;
}

bool OpenClipboard(HWND owner) {
    if (isOpen) return false;
    isOpen = true;
    openedBy = owner;
    return true;
}

bool CloseClipboard() {
    if (!isOpen) return false;
    isOpen = false;
    if (pending) {
        QGuiApplication::clipboard()->setMimeData(pending);
        pending = nullptr;
    }
    return true;
}

bool EmptyClipboard() {
    if (!isOpen) return false;
    delete pending;
    pending = new QMimeData;
    return true;
}

HANDLE SetClipboardData(std::uint16_t format, HGLOBAL block) {
    const QString mime = mimeFor(format);
    if (!isOpen || mime.isEmpty() || !block) return 0;
    if (!pending) pending = new QMimeData;
    const std::uint8_t* bytes = GlobalLock(block);
    pending->setData(mime, QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(GlobalSize(block))));
    GlobalUnlock(block);
    GlobalFree(block); // the clipboard keeps its own copy
    return block;
}

HGLOBAL GetClipboardData(std::uint16_t format) {
    const QString mime = mimeFor(format);
    if (!isOpen || mime.isEmpty()) return 0;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(mime)) return 0;
    const QByteArray bytes = data->data(mime);
    if (lastRead && !bytes.isEmpty() && bytes.constData() == lastBytes.constData() && bytes.size() == lastBytes.size())
        return lastRead;
    dropLastRead();
    lastRead = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<std::uint32_t>(bytes.size()));
    if (!lastRead) return 0;
    if (!bytes.isEmpty()) std::memcpy(GlobalLock(lastRead), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    GlobalUnlock(lastRead);
    lastBytes = bytes;
    return lastRead;
}

bool IsClipboardFormatAvailable(std::uint16_t format) {
    const QString mime = mimeFor(format);
    const QMimeData* data = mime.isEmpty() ? nullptr : QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(mime);
}

} // namespace platform
