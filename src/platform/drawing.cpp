// Device contexts over the client area's backing image, with the platform's pixel rules.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/gdi.h"
#include "platform/qt_host.h"
#include "platform/resources.h"

namespace platform {

namespace {

// The kinds of object a handle can name. The alternative held in the variant is the only record of
// an object's kind; SelectObject, FillRect and the others test it before use.
struct Pen { COLORREF color; int width; };
struct Brush { COLORREF color; };
struct Font { QFont font; };
struct Region { QRect rect; };
using Object = std::variant<Pen, Brush, Font, Region>;

// Stock objects live at fixed handles and are never deleted.
constexpr HGDIOBJ kStockBase = 0x10;
// Stock and created objects share this table. Created handles start at 0x100, above the stock
// range, so the two cannot collide.
std::map<HGDIOBJ, Object> objects;
// Counts upward and does not reuse deleted handles. The text cache is keyed by font handle, so a
// reused one would bring back the glyphs of the deleted font.
HGDIOBJ nextObject = 0x100;

// The state behind one device context. Pen, brush and font are kept as handles and looked up when
// drawing, so deleting a selected pen makes later lines move the position without drawing.
struct Context {
    HWND window = 0;
    bool paint = false;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int x = 0, y = 0;
    // A flag apart from the rectangle, because an empty clip rectangle means that nothing may be
    // drawn, not that clipping is off.
    bool clipped = false;
    QRect clip;
    QRect dirty; // what this context has drawn, shown when it is released
};
// Handles start at 1, leaving 0 to mean failure.
std::map<HDC, Context> contexts;
HDC nextContext = 1;

// Holds the caller's pointers, not copies: the icon bits must stay alive as long as the icon can
// be drawn.
std::map<int, const IconBits*> icons;

std::map<std::string, int> addedFonts;

// A COLORREF keeps red in its lowest byte, a QRgb in its third. RGB(255, 0, 0) is 0x0000FF and
// becomes 0xFFFF0000, with the alpha byte fully opaque.
QRgb toRgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The stock objects are made on first use, since asking for the system font needs a running Qt
// application. Testing for an empty table is enough because the functions that create objects call
// this first, and DeleteObject leaves stock entries in place.
void ensureStock() {
    if (!objects.empty()) return;
    objects[kStockBase + WHITE_BRUSH] = Brush{RGB(255, 255, 255)};
    objects[kStockBase + LTGRAY_BRUSH] = Brush{RGB(192, 192, 192)};
    objects[kStockBase + GRAY_BRUSH] = Brush{RGB(128, 128, 128)};
    objects[kStockBase + BLACK_BRUSH] = Brush{RGB(0, 0, 0)};
    objects[kStockBase + WHITE_PEN] = Pen{RGB(255, 255, 255), 1};
    objects[kStockBase + BLACK_PEN] = Pen{RGB(0, 0, 0), 1};
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setStyleStrategy(QFont::NoAntialias);
    objects[kStockBase + SYSTEM_FONT] = Font{system};
}

// The stock range is 0x10 to 0x2F.
bool isStock(HGDIOBJ h) { return h >= kStockBase && h < kStockBase + 0x20; }

// Null for an unknown or released handle. Map entries do not move, so the pointer stays good until
// ReleaseDC erases the context.
Context* contextOf(HDC dc) {
    auto it = contexts.find(dc);
    return it == contexts.end() ? nullptr : &it->second;
}

// The image is looked up through the window at each use and not stored in the context. Null when
// the window has no client area.
QImage* imageOf(const Context& c) {
    host::ClientArea* area = host::ClientOf(c.window);
    return area ? &area->image : nullptr;
}

// The rectangle drawing may touch: the image, narrowed by the clip region.
QRect limits(const Context& c, const QImage& image) {
    QRect r = image.rect();
    if (c.clipped) r = r.intersected(c.clip);
    return r;
}

// Coordinates live in the platform's 16-bit space.
int coordinate(int v) { return std::clamp(v, -32768, 32767); }

// The pixels a rectangle covers: columns left .. right-1, rows top .. bottom-1 (none when an
// edge lies before its opposite).
QRect pixelsOf(int left, int top, int right, int bottom) {
    // QRect's right() and bottom() are the last pixels inside, while the arguments lie one past
    // them: left 2 and right 5 cover columns 2, 3 and 4, and right() is 4. The drawing loops
    // therefore run to <= right().
    if (right <= left || bottom <= top) return QRect();
    return QRect(left, top, right - left, bottom - top);
}
QRect pixelsOf(const RECT& r) { return pixelsOf(r.left, r.top, r.right, r.bottom); }

// Keeps one bounding rectangle, so two small marks far apart cause everything between them to be
// shown again.
void noteDrawn(Context& c, const QRect& r) {
    if (!r.isEmpty()) c.dirty = c.dirty.united(r);
}

// Lines inside the image are first cut into runs of pixels in one row or one column, and the
// runs are written later, a band of rows at a time. A waveform's neighbouring columns share
// their rows' cache lines; drawing them band by band keeps those lines at hand instead of
// walking the whole height for every column. The pixels and their order within a band are
// those of drawing each line at once, so the image ends the same. Every other drawing
// operation, and releasing a context, writes the pending runs first.
struct Run {
    // The topmost or leftmost pixel of the run. Runs extend down or to the right whatever way the
    // line was drawn.
    int x, y, length;
    bool vertical;
    QRgb color;
};
// The queued runs all belong to one image; top and bottom are the first and last rows they touch.
struct PendingRuns {
    QImage* image = nullptr;
    std::vector<Run> runs;
    int top = 0, bottom = -1;
};
// Shared by all contexts. The image is held by a bare pointer, so the runs must be written before
// that image is replaced or destroyed.
PendingRuns pending;

void flushRuns() {
    if (pending.runs.empty()) return;
    QImage& image = *pending.image;
    // The stride is counted in pixels, which assumes four bytes per pixel.
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const int width = image.width(), height = image.height();
    constexpr int kBand = 64;
    // With runs in rows 10 to 200 of a 300-row image, the bands are rows 10-73, 74-137 and
    // 138-201. Within a band the runs are written in the order they were queued, so where lines
    // cross the later one stays on top.
    for (int band = std::max(pending.top, 0); band <= std::min(pending.bottom, height - 1); band += kBand) {
        const int bandEnd = std::min(band + kBand, height);
        for (const Run& r : pending.runs) {
            if (r.vertical) {
                if (r.x < 0 || r.x >= width) continue;
                // Only the part of the run inside this band is written; the rest falls to
                // neighbouring bands. A run that misses the band has to <= from, and the loop does
                // nothing.
                const int from = std::max(r.y, band), to = std::min(r.y + r.length, bandEnd);
                QRgb* p = bits + from * stride + r.x;
                for (int y = from; y < to; ++y, p += stride) *p = r.color;
            } else if (r.y >= band && r.y < bandEnd) {
                const int from = std::max(r.x, 0), to = std::min(r.x + r.length, width);
                if (from < to) std::fill(bits + r.y * stride + from, bits + r.y * stride + to, r.color);
            }
        }
    }
    pending.runs.clear();
    pending.image = nullptr;
}

void addRun(QImage* image, const Run& run) {
    // The queue serves one image at a time, so runs for another image force the waiting ones out
    // first.
    if (pending.image != image) flushRuns();
    if (pending.runs.empty()) {
        pending.image = image;
        pending.top = run.y;
        pending.bottom = run.y;
    }
    pending.top = std::min(pending.top, run.y);
    // A vertical run reaches its last row at y + length - 1: y 10 and length 5 end at row 14. Too
    // small a value here would make flushRuns leave out the lower bands.
    pending.bottom = std::max(pending.bottom, run.vertical ? run.y + run.length - 1 : run.y);
    pending.runs.push_back(run);
    // Limits the memory a long series of lines can take before something else flushes them.
    if (pending.runs.size() >= 65536) flushRuns();
}

// A new context starts with a black pen, white brush and system font, and the stock objects must
// exist before it refers to them.
HDC newContext(HWND window, bool paint) {
    ensureStock();
    const HDC h = nextContext++;
    Context c;
    c.window = window;
    c.paint = paint;
    c.pen = kStockBase + BLACK_PEN;
    c.brush = kStockBase + WHITE_BRUSH;
    c.font = kStockBase + SYSTEM_FONT;
    contexts[h] = c;
    return h;
}

// Passes on only the area this context drew. The pending runs must already be in the image, or the
// window could be refreshed without them.
void show(const Context& c) {
    if (c.dirty.isEmpty()) return;
    if (host::ClientArea* area = host::ClientOf(c.window)) area->update(c.dirty);
}

QString faceFor(const char* face) {
    const std::string f = face ? face : "";
    if (f == "MS Sans Serif" || f == "Helv" || f.empty()) return QStringLiteral("Sans Serif");
    return QString::fromUtf8(face);
}

} // namespace

namespace host {

// An unknown handle, or one naming something other than a font, gives the system font. The font is
// returned by value, so it outlives a later DeleteObject.
QFont FontOf(HFONT font) {
    ensureStock();
    auto it = objects.find(font);
    if (it != objects.end())
        if (auto* f = std::get_if<Font>(&it->second)) return f->font;
    return std::get<Font>(objects[kStockBase + SYSTEM_FONT]).font;
}

int LogicalDpiY() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? static_cast<int>(std::lround(s->logicalDotsPerInchY())) : 96;
}

QIcon IconOf(HICON icon) {
    auto it = icons.find(static_cast<int>(icon));
    if (it == icons.end()) return {};
    QImage img(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The leftmost pixel is the highest bit: x = 0 reads bit 31, x = 31 reads bit 0.
            const bool mask = it->second->mask[y] >> (31 - x) & 1, image = it->second->image[y] >> (31 - x) & 1;
            // Mask 0 gives black or white by the image bit, and mask 1 with image 0 is
            // transparent. Mask 1 with image 1 means inverting the screen, which a QIcon cannot
            // do, so it becomes opaque black.
            img.setPixel(x, y, mask ? (image ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0)) : (image ? qRgb(255, 255, 255) : qRgb(0, 0, 0)));
        }
    QImage big = img.scaled(64, 64);
    return QIcon(QPixmap::fromImage(big));
}

} // namespace host

// ---- contexts --------------------------------------------------------------------------------

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    host::ClientArea* area = host::ClientOf(window);
    *paint = PAINTSTRUCT{};
    // With no client area the caller gets 0 and a freshly reset PAINTSTRUCT, and no context is
    // created.
    if (!area) return 0;
    const HDC dc = newContext(window, true);
    const QRect r = area->invalid ? area->invalidRect : QRect();
    paint->hdc = dc;
    paint->fErase = true;
    // One is added because QRect's edges are inclusive. When nothing is invalid, the null
    // rectangle has right and bottom at -1, so rcPaint comes out as 0, 0, 0, 0.
    paint->rcPaint = RECT{static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
                          static_cast<std::int16_t>(r.right() + 1), static_cast<std::int16_t>(r.bottom() + 1)};
    // Erase with the class background (white) and validate.
    flushRuns();
    // The fill goes straight into the image, so older runs had to be written first; flushed later,
    // they would reappear on the fresh background.
    if (!r.isEmpty()) {
        QPainter p(&area->image);
        p.fillRect(r, Qt::white);
        // The erased area counts as drawn, so it is shown on release even if the program paints
        // nothing over it.
        contexts[dc].dirty = r;
    }
    // Validated here and not in EndPaint, so an invalidation that arrives during painting is kept
    // for the next round.
    area->invalid = false;
    area->invalidRect = QRect();
    return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* paint) { ReleaseDC(0, paint->hdc); }

HDC GetDC(HWND window) { return host::ClientOf(window) ? newContext(window, false) : 0; }

int ReleaseDC(HWND, HDC dc) {
    auto it = contexts.find(dc);
    if (it == contexts.end()) return 0;
    // The order matters: the runs go into the image, then the drawn area is shown, and only then
    // is the context erased, since show() still reads it.
    flushRuns();
    show(it->second);
    contexts.erase(it);
    return 1;
}

int GetDeviceCaps(HDC, int index) {
    if (index == LOGPIXELSY || index == LOGPIXELSX) return host::LogicalDpiY();
    return 0;
}

// ---- objects ---------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int which) {
    ensureStock();
    return objects.count(kStockBase + which) ? kStockBase + static_cast<HGDIOBJ>(which) : 0;
}

HPEN CreatePen(int, int width, COLORREF color) {
    ensureStock();
    const HGDIOBJ h = nextObject++;
    objects[h] = Pen{color, std::max(1, width)};
    return h;
}

// The object's kind decides which slot it replaces, and the previous handle is returned so the
// caller can restore it. An unknown context or object changes nothing and gives 0.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Context* c = contextOf(dc);
    auto it = objects.find(object);
    if (!c || it == objects.end()) return 0;
    HGDIOBJ previous = 0;
    if (std::holds_alternative<Pen>(it->second)) previous = std::exchange(c->pen, object);
    else if (std::holds_alternative<Brush>(it->second)) previous = std::exchange(c->brush, object);
    else if (std::holds_alternative<Font>(it->second)) previous = std::exchange(c->font, object);
    else if (auto* r = std::get_if<Region>(&it->second)) {
        // The region's rectangle is copied, so the region may be deleted straight after selection,
        // unlike a pen, brush or font. The result is 1, not a previous handle.
        c->clipped = true;
        c->clip = r->rect;
        return 1;
    }
    return previous;
}

// Deleting a stock object reports success but keeps it, because new contexts and FontOf rely on
// those handles.
bool DeleteObject(HGDIOBJ object) {
    if (isStock(object)) return true;
    return objects.erase(object) > 0;
}

// ---- fonts -----------------------------------------------------------------------------------

int AddFontResource(const char* path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    if (id < 0) return 0;
    // The path is the key, so RemoveFontResource has to be given exactly the same spelling.
    addedFonts[path] = id;
    return static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
}

bool RemoveFontResource(const char* path) {
    auto it = addedFonts.find(path);
    if (it == addedFonts.end()) return false;
    const bool ok = QFontDatabase::removeApplicationFont(it->second);
    addedFonts.erase(it);
    return ok;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    ensureStock();
    QFont f(faceFor(lf->lfFaceName));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    // Only the face named here keeps NoFontMerging, so its missing characters are not borrowed
    // from other fonts. For other faces this call replaces the strategy and allows merging again.
    if (std::strcmp(lf->lfFaceName, "Sonquill") != 0) f.setStyleStrategy(QFont::NoAntialias);
    if (lf->lfWeight >= 700) f.setBold(true);
    f.setItalic(lf->lfItalic);
    // The sign chooses the meaning: -12 asks for characters of 12 pixels, +12 for a whole line of
    // at most 12 pixels, and 0 takes the default size.
    if (lf->lfHeight < 0) {
        f.setPixelSize(-lf->lfHeight); // character height
    } else if (lf->lfHeight > 0) {
        // Cell height: the largest pixel size whose line height fits.
        int px = lf->lfHeight;
        // Starts at the full cell height and shrinks a pixel at a time until the line fits,
        // stopping at 1 even if that is still too tall.
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > lf->lfHeight) f.setPixelSize(--px);
    } else {
        f.setPixelSize(12);
    }
    const HGDIOBJ h = nextObject++;
    objects[h] = Font{f};
    return h;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, int italic, int underline,
                 int strikeOut, int charSet, int outPrecision, int clipPrecision, int quality, int pitchAndFamily,
                 const char* face) {
    LOGFONT lf;
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfWidth = static_cast<std::int16_t>(width);
    lf.lfEscapement = static_cast<std::int16_t>(escapement);
    lf.lfOrientation = static_cast<std::int16_t>(orientation);
    lf.lfWeight = static_cast<std::int16_t>(weight);
    lf.lfItalic = static_cast<std::uint8_t>(italic);
    lf.lfUnderline = static_cast<std::uint8_t>(underline);
    lf.lfStrikeOut = static_cast<std::uint8_t>(strikeOut);
    lf.lfCharSet = static_cast<std::uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<std::uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<std::uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<std::uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    // snprintf cuts a long face name to the buffer and terminates it. A null face becomes an empty
    // name, which faceFor turns into the default sans serif.
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face ? face : "");
    return CreateFontIndirect(&lf);
}

// ---- lines and areas -------------------------------------------------------------------------

std::uint32_t MoveTo(HDC dc, int x, int y) {
    Context* c = contextOf(dc);
    if (!c) return 0;
    // The previous position is packed with x in the low half and y in the high half: (3, 2) gives
    // 0x00020003. Going through 16 bits first keeps a negative x from spilling into y.
    const std::uint32_t before = static_cast<std::uint16_t>(c->x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(c->y)) << 16);
    c->x = coordinate(x);
    c->y = coordinate(y);
    return before;
}

// Bresenham's line from the current position to (x, y), leaving out the end point.
bool LineTo(HDC dc, int x, int y) {
    Context* c = contextOf(dc);
    if (!c) return false;
    // Clamping keeps each difference within 65535, so the doubled error term below fits an int.
    x = coordinate(x);
    y = coordinate(y);
    QImage* image = imageOf(*c);
    auto pen = objects.find(c->pen);
    if (image && !image->isNull() && pen != objects.end() && std::holds_alternative<Pen>(pen->second)) {
        const QRgb color = toRgb(std::get<Pen>(pen->second).color);
        const QRect lim = limits(*c, *image);
        int x0 = c->x, y0 = c->y;
        const QRect box = QRect(QPoint(std::min(x0, x), std::min(y0, y)), QPoint(std::max(x0, x), std::max(y0, y)));
        // Recorded now although the runs may be written later; ReleaseDC flushes them before it
        // shows this area. The box includes the end point, which is not drawn.
        noteDrawn(*c, box.intersected(lim));
        const int stride = static_cast<int>(image->bytesPerLine() / 4);
        // dx is kept positive and dy negative, so a single error term decides both directions: x
        // moves when 2 * err >= dy, y moves when 2 * err <= dx.
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        // When the whole line lies within the limits, no pixel needs a test of its own and the
        // line can be queued as runs.
        if (lim.contains(box)) {
            // The same steps as the pixel-by-pixel loop below, taken a run at a time: while
            // only y moves (steep lines) the pixels form a vertical run, while only x moves a
            // horizontal one, and the error term after a run of k steps is known in advance.
            while (x0 != x || y0 != y) {
                const int e2 = 2 * err;
                if (e2 < dy) {
                    // y steps alone until 2 * err reaches dy.
                    std::int64_t k = std::abs(y - y0);
                    // The smallest k with e2 + 2 * k * dx >= dy, by rounding the division up, and
                    // no more than the steps left. For a vertical line dx is 0 and the whole
                    // length becomes one run.
                    if (dx > 0) k = std::min<std::int64_t>(k, (static_cast<std::int64_t>(dy) - e2 + 2 * dx - 1) / (2 * dx));
                    if (k == 0) break; // a line always ends on its end point; never spin
                    const int n = static_cast<int>(k);
                    // A run going up starts at its upper end: from y0 = 10 with n = 3 it covers
                    // rows 8 to 10.
                    addRun(image, Run{x0, sy > 0 ? y0 : y0 - n + 1, n, true, color});
                    err += static_cast<int>(k * dx);
                    y0 += n * sy;
                } else if (e2 > dx) {
                    // x steps alone until 2 * err comes down to dx.
                    std::int64_t k = std::abs(x - x0);
                    // The smallest k with e2 + 2 * k * dy <= dx. From (0, 0) to (6, 1), err starts
                    // at 5 and e2 is 10, so k = (10 - 6 + 2 - 1) / 2 = 2: columns 0 and 1. Column
                    // 2 follows as a diagonal step, then a run of 3 in row 1.
                    if (dy < 0) k = std::min<std::int64_t>(k, (static_cast<std::int64_t>(e2) - dx - 2 * dy - 1) / (-2 * dy));
                    if (k == 0) break;
                    const int n = static_cast<int>(k);
                    addRun(image, Run{sx > 0 ? x0 : x0 - n + 1, y0, n, false, color});
                    err += static_cast<int>(k * dy);
                    x0 += n * sx;
                } else {
                    // One pixel, then a step both ways. A 45-degree line keeps err at 0 and passes
                    // through here for each pixel.
                    addRun(image, Run{x0, y0, 1, true, color});
                    err += dy + dx; // both move: e2 >= dy and e2 <= dx
                    x0 += sx;
                    y0 += sy;
                }
            }
        } else {
            // This path writes directly, so lines queued earlier must reach the image first or
            // they would end up on top of this one.
            flushRuns();
            QRgb* bits = reinterpret_cast<QRgb*>(image->bits());
            while (x0 != x || y0 != y) {
                // Steps outside the limits are still computed, just not written, so the visible
                // part has the same pixels as the unclipped line.
                if (lim.contains(x0, y0)) bits[static_cast<std::ptrdiff_t>(y0) * stride + x0] = color;
                const int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x0 += sx; }
                if (e2 <= dx) { err += dx; y0 += sy; }
            }
        }
    }
    // The position moves even when nothing could be drawn, so a chain of LineTo calls continues
    // from the right point.
    c->x = x;
    c->y = y;
    return true;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Context* c = contextOf(dc);
    auto it = objects.find(brush);
    if (!c || !rect || it == objects.end() || !std::holds_alternative<Brush>(it->second)) return 0;
    QImage* image = imageOf(*c);
    if (!image) return 0;
    const QRect r = pixelsOf(*rect).intersected(limits(*c, *image));
    // A rectangle clipped away entirely is a success, not a failure, and needs no flush.
    if (r.isEmpty()) return 1;
    flushRuns();
    noteDrawn(*c, r);
    const QRgb color = toRgb(std::get<Brush>(it->second).color);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        std::fill(line + r.left(), line + r.right() + 1, color);
    }
    return 1;
}

void InvertRect(HDC dc, const RECT* rect) {
    Context* c = contextOf(dc);
    if (!c || !rect) return;
    QImage* image = imageOf(*c);
    if (!image) return;
    const QRect r = pixelsOf(*rect).intersected(limits(*c, *image));
    if (r.isEmpty()) return;
    // Inverting reads the pixels already there, so queued lines have to be in the image before it
    // starts.
    flushRuns();
    noteDrawn(*c, r);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        // Flips red, green and blue and leaves alpha alone: white 0xFFFFFFFF becomes 0xFF000000.
        // Inverting the same area twice restores it.
        for (int x = r.left(); x <= r.right(); ++x) line[x] ^= 0x00FFFFFFu;
    }
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Context* c = contextOf(dc);
    if (!c) return false;
    // The interior without the one-pixel outline: for 0, 0, 10, 10 the outline lies on rows and
    // columns 0 and 9 and the fill covers 1 to 8.
    RECT inner{static_cast<std::int16_t>(left + 1), static_cast<std::int16_t>(top + 1),
               static_cast<std::int16_t>(right - 1), static_cast<std::int16_t>(bottom - 1)};
    FillRect(dc, &inner, c->brush);
    // The outline is drawn with MoveTo and LineTo, which change the current position, so it is
    // saved here and put back at the end.
    const int sx = c->x, sy = c->y;
    MoveTo(dc, left, top);
    // LineTo leaves out its end point, so each corner is drawn by the line that starts there, and
    // the last line ends on the corner the first one drew.
    LineTo(dc, right - 1, top);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
    LineTo(dc, left, top);
    MoveTo(dc, sx, sy);
    return true;
}

// ---- text ------------------------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF color) {
    Context* c = contextOf(dc);
    return c ? std::exchange(c->textColor, color) : 0;
}

int SetBkMode(HDC dc, int mode) {
    Context* c = contextOf(dc);
    return c ? std::exchange(c->bkMode, mode) : 0;
}

namespace {

// Text is shaped and rasterised once per font and string, then stamped into the image: the
// readouts redraw the same few texts on every selection change, and Qt's text layout costs far
// more than the pixels. Without antialiasing a glyph pixel is either set or not, so stamping
// the cached mask gives exactly the pixels that drawing the text in place would.
struct RenderedText {
    int width = 0, height = 0, ascent = 0;
    int margin = 0;  // the mask reaches this far beyond the text box on every side
    QImage mask;     // Format_Alpha8: 255 where the text sets a pixel
};

// The reference is good until the next call, which may clear the cache. Colour, position and
// background mode are not part of the key, because TextOut applies them when stamping.
const RenderedText& renderedText(HFONT font, const QString& s) {
    static std::map<std::pair<HFONT, QString>, RenderedText> cache;
    auto key = std::make_pair(font, s);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The cache is emptied as a whole once it holds more than 4096 texts, which bounds its memory
    // without tracking use.
    if (cache.size() > 4096) cache.clear();
    const QFont f = host::FontOf(font);
    const QFontMetrics fm(f);
    RenderedText r;
    r.width = fm.horizontalAdvance(s);
    r.height = fm.height();
    r.ascent = fm.ascent();
    // Glyphs may reach outside their text box, so a full line height is left on each side. A text
    // of 40 by 15 gets a mask of 70 by 45.
    r.margin = r.height;
    r.mask = QImage(r.width + 2 * r.margin, r.height + 2 * r.margin, QImage::Format_Alpha8);
    r.mask.fill(0);
    {
        // The inner block ends the painter before the mask is moved into the cache.
        QPainter p(&r.mask);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 255));
        // drawText takes the baseline, so adding the ascent puts the top of the text box at row
        // margin of the mask.
        p.drawText(r.margin, r.margin + r.ascent, s);
    }
    return cache.emplace(key, std::move(r)).first->second;
}

} // namespace

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
    Context* c = contextOf(dc);
    if (!c || !text || length < 0) return false;
    QImage* image = imageOf(*c);
    if (!image) return false;
    // Each byte is one Latin-1 character, and length counts bytes; the text needs no terminator.
    const RenderedText& r = renderedText(c->font, QString::fromLatin1(text, length));
    const QRect lim = limits(*c, *image);
    const QRect box = QRect(x, y, r.width, r.height).intersected(lim);
    // Two areas are needed: box is the text's own rectangle and receives the background, while
    // reach also covers the margin where glyphs may overhang.
    const QRect reach = QRect(x - r.margin, y - r.margin, r.mask.width(), r.mask.height()).intersected(lim);
    if (reach.isEmpty()) return true;
    flushRuns();
    noteDrawn(*c, reach);
    if (c->bkMode == OPAQUE && !box.isEmpty()) {
        for (int py = box.top(); py <= box.bottom(); ++py) {
            QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(py));
            std::fill(line + box.left(), line + box.right() + 1, qRgb(255, 255, 255));
        }
    }
    const QRgb color = toRgb(c->textColor);
    for (int py = reach.top(); py <= reach.bottom(); ++py) {
        // Turns an image row into a mask row: with y = 20 and a margin of 15, image row 20 is mask
        // row 15. Columns are shifted the same way.
        const uchar* m = r.mask.constScanLine(py - (y - r.margin));
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(py));
        for (int px = reach.left(); px <= reach.right(); ++px)
            if (m[px - (x - r.margin)] >= 128) line[px] = color;
    }
    return true;
}

std::uint32_t GetTextExtent(HDC dc, const char* text, int length) {
    Context* c = contextOf(dc);
    if (!c || !text || length < 0) return 0;
    // Measuring uses the same cached entry as TextOut, so the size matches what is drawn. Width is
    // in the low half and height in the high half: 40 by 15 gives 0x000F0028.
    const RenderedText& r = renderedText(c->font, QString::fromLatin1(text, length));
    return static_cast<std::uint16_t>(r.width) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(r.height)) << 16);
}

// ---- clipping --------------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    ensureStock();
    const HGDIOBJ h = nextObject++;
    // Regions are normalised: their edges may be given in either order.
    objects[h] = Region{pixelsOf(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom))};
    return h;
}

int SelectClipRgn(HDC dc, HRGN region) {
    Context* c = contextOf(dc);
    if (!c) return 0;
    // Region 0 turns clipping off; drawing is then limited by the image alone.
    if (!region) {
        c->clipped = false;
        return 1;
    }
    auto it = objects.find(region);
    if (it == objects.end() || !std::holds_alternative<Region>(it->second)) return 0;
    c->clipped = true;
    // The new rectangle replaces the old clip and is not intersected with it. Being a copy, it
    // stays in force after the region is deleted.
    c->clip = std::get<Region>(it->second).rect;
    return 1;
}

// ---- icons -----------------------------------------------------------------------------------

void RegisterIconResource(int id, const IconBits* bits) { icons[id] = bits; }

// The handle is the resource id itself, which is how DrawIcon and IconOf find the bits again.
HICON LoadIcon(HINSTANCE, int id) { return icons.count(id) ? static_cast<HICON>(id) : 0; }

bool DrawIcon(HDC dc, int x, int y, HICON icon) {
    Context* c = contextOf(dc);
    auto it = icons.find(static_cast<int>(icon));
    if (!c || it == icons.end()) return false;
    QImage* image = imageOf(*c);
    if (!image) return false;
    const QRect lim = limits(*c, *image);
    // Pixels under the mask are read back below, so queued lines must be written first.
    flushRuns();
    noteDrawn(*c, QRect(x, y, 32, 32).intersected(lim));
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col) {
            const int px = x + col, py = y + row;
            if (!lim.contains(px, py)) continue;
            QRgb& pixel = reinterpret_cast<QRgb*>(image->scanLine(py))[px];
            const bool mask = it->second->mask[row] >> (31 - col) & 1;
            const bool img = it->second->image[row] >> (31 - col) & 1;
            // The mask keeps the screen pixel or blackens it, then the image bit inverts the
            // result. Mask 0 gives black or white, mask 1 with image 0 leaves the pixel alone, and
            // mask 1 with image 1 inverts it.
            QRgb v = mask ? pixel : 0xFF000000u;
            if (img) v ^= 0x00FFFFFFu;
            pixel = v;
        }
    return true;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    // The product is formed in 64 bits so it cannot overflow, and half the divisor is added to
    // round to nearest. MulDiv(10, 96, 72) is (960 + 36) / 72 = 13. Working on absolute values
    // rounds halves away from zero: MulDiv(-5, 1, 2) gives -3.
    const long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

} // namespace platform
