#include "platform/qt/sceneRenderer.h"

#include "platform/device/files.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/native/nativeField.h"
#include "platform/qt/qtTextMeasurer.h"

#include <QPaintDevice>
#include <QPainterPath>

#include <cmath>
#include <tuple>

namespace kv {

namespace {

// Gives x' = a*x + c*y + tx and y' = b*x + d*y + ty. In a product of two QTransforms the left one
// is applied first, which the products below rely on.
QTransform toQt(const Transform& t)
{
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QColor toQt(const Color& c)
{
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                            static_cast<float>(c.a));
}

// True for a move with positive scales only. Mirrored, rotated (a quarter turn too), sheared and
// perspective transforms fail, as paintImage could not show them by copying an upright picture.
bool isAxisAligned(const QTransform& t)
{
    return t.m12() == 0 && t.m21() == 0 && t.m11() > 0 && t.m22() > 0 && t.type() <= QTransform::TxScale;
}

double devicePixelRatio(const QPainter& p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// Qt's raster engine hands a blit of more than about a hundred rows to its thread pool; starting those
// threads costs more than one picture's copy (a cold start's splash paid about a third of its time for
// them) and a copy is bound by memory, not by the processor. Bands of 64 rows stay on this thread.
void blitInBands(QPainter& p, const QPoint& topLeft, const QImage& img)
{
    constexpr int kBandRows = 64;
    for (int top = 0; top < img.height(); top += kBandRows)
        p.drawImage(topLeft + QPoint(0, top), img, QRect(0, top, img.width(), std::min(kBandRows, img.height() - top)));
}

// The same for a picture at a place between device pixels, which the painter samples across them: each
// band is the whole picture drawn under a clip of 64 rows, so the sampling, which depends on the place
// alone, is the one a single draw makes, pixel for pixel.
void blitInBands(QPainter& p, const QPointF& topLeft, const QImage& img)
{
    constexpr int kBandRows = 64;
    const double dpr = img.devicePixelRatio();
    const double width = img.width() / dpr;
    const double firstRow = std::floor(topLeft.y() * dpr);
    // One row more than the picture has: a place between pixels touches one more.
    for (int top = 0; top <= img.height(); top += kBandRows) {
        p.save();
        p.setClipRect(QRectF(topLeft.x() - 1, (firstRow + top) / dpr, width + 2, kBandRows / dpr), Qt::IntersectClip);
        p.drawImage(topLeft, img);
        p.restore();
    }
}

// Notes `place` for everything shown under `group`: all of it was drawn inside it.
void noteDrawnWithin(const Group& group, const Rect& place)
{
    for (const auto& child : group.children()) {
        const bool shown = child->isVisible() && child->alpha() > 0;
        child->noteDrawn(shown ? place : Rect{});
        if (shown && child->kind() == ObjectKind::Group)
            noteDrawnWithin(static_cast<const Group&>(*child), place);
    }
}

} // namespace

// Only a reference to files is kept, so it must outlive the renderer.
SceneRenderer::SceneRenderer(const Files& files, std::shared_ptr<QtFonts> fonts, Console* console)
    : m_files(files), m_fonts(std::move(fonts)), m_images(console)
{
}

Rect SceneRenderer::paintedArea(const Stage& stage)
{
    const Rect actual = stage.actualContentArea();
    return actual.isEmpty() ? Rect{0, 0, stage.contentWidth(), stage.contentHeight()} : actual;
}

// Takes the smaller of the two scales and centres the rest. An area of 360x480 at x -20 in a
// 720x1000 target at the origin gives s = min(2, 2.08) = 2, ox = 0 + 40 and oy = 20, so content
// point (-20, 0) lands on (0, 20).
QTransform SceneRenderer::contentToTarget(const Stage& stage, const QRectF& target)
{
    const Rect area = paintedArea(stage);
    const double s = std::min(target.width() / area.width, target.height() / area.height);
    const double ox = target.x() + (target.width() - area.width * s) / 2 - area.x * s;
    const double oy = target.y() + (target.height() - area.height * s) / 2 - area.y * s;
    return QTransform(s, 0, 0, s, ox, oy);
}

QString SceneRenderer::resolve(const std::string& path, int baseDir) const
{
    // The base directory is part of the key because the same relative path can mean another file
    // under another one. Answers stay for the renderer's life.
    const QString key = QString::number(baseDir) + QLatin1Char(':') + QString::fromStdString(path);
    auto it = m_resolved.constFind(key);
    if (it != m_resolved.constEnd())
        return *it;
    const QString resolved = QString::fromStdString(m_files.path(path, static_cast<BaseDir>(baseDir)));
    const_cast<SceneRenderer*>(this)->m_resolved.insert(key, resolved);
    return resolved;
}

void SceneRenderer::render(QPainter& painter, const Stage& stage, const QRectF& target, const std::optional<Rect>& only)
{
    ++m_frame;
    m_only = only;
    painter.save();
    const QTransform toTarget = contentToTarget(stage, target);
    const Rect area = paintedArea(stage);
    const QRectF shown = toTarget.mapRect(QRectF(area.x, area.y, area.width, area.height));
    // Under an opaque backdrop that covers the content area in whole device pixels only the bars need the
    // letterbox colour: a full-window fill it would paint over is a tenth of a frame at DPR 2.
    if (coveredByBackdrop(
            stage, area,
            (toTarget * painter.deviceTransform()).mapRect(QRectF(area.x, area.y, area.width, area.height)))) {
        const QRectF bars[] = {
            {target.left(), target.top(), target.width(), shown.top() - target.top()},
            {target.left(), shown.bottom(), target.width(), target.bottom() - shown.bottom()},
            {target.left(), shown.top(), shown.left() - target.left(), shown.height()},
            {shown.right(), shown.top(), target.right() - shown.right(), shown.height()},
        };
        for (const QRectF& bar : bars)
            if (bar.width() > 0 && bar.height() > 0)
                painter.fillRect(bar, kLetterbox);
    } else {
        painter.fillRect(target, kLetterbox);
    }
    painter.setClipRect(shown, Qt::IntersectClip);
    m_base = toTarget * painter.worldTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paintObject(painter, stage, 1.0, stage.contentTransform());
    painter.restore();
}

bool SceneRenderer::coveredByBackdrop(const Stage& stage, const Rect& area, const QRectF& areaOnDevice)
{
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(areaOnDevice.left()) || !whole(areaOnDevice.top()) || !whole(areaOnDevice.right()) ||
        !whole(areaOnDevice.bottom()))
        return false;
    // The first thing painted, going down through plain groups: what lies under it is the letterbox alone.
    const DisplayObject* first = &stage;
    Transform content = stage.contentTransform();
    while (first->kind() == ObjectKind::Group) {
        const auto& group = static_cast<const Group&>(*first);
        if (group.clip() || !group.mask().empty() || group.alpha() < 1)
            return false;
        const DisplayObject* next = nullptr;
        for (const auto& child : group.children())
            if (child->isVisible() && child->alpha() > 0) {
                next = child.get();
                break;
            }
        if (!next)
            return false;
        content = next->localTransform().then(content);
        first = next;
    }
    if (first->kind() != ObjectKind::Rect || first->alpha() < 1)
        return false;
    const auto& rect = static_cast<const RectShape&>(*first);
    if (!rect.fill() || rect.fill()->a < 1 || rect.stroke() || rect.cornerRadius() > 0 || content.b != 0 ||
        content.c != 0 || content.a <= 0 || content.d <= 0)
        return false;
    const Size size = rect.contentSize();
    const Rect box = content.mapBounds({0, 0, size.width, size.height});
    return box.x <= area.x && box.y <= area.y && box.x + box.width >= area.x + area.width &&
           box.y + box.height >= area.y + area.height;
}

void SceneRenderer::paintObject(QPainter& p, const DisplayObject& obj, double alpha, const Transform& content,
                                const Rect* measured)
{
    alpha *= obj.alpha();
    if (!obj.isVisible() || alpha <= 0) {
        obj.noteDrawn({});
        return;
    }
    if (obj.kind() != ObjectKind::Group) {
        // Where its pixels went: its box, inside the clipping windows around it (not inside m_only: what
        // it drew before outside that part is still on the screen).
        Rect place;
        if (measured) {
            place = *measured;
        } else {
            const Size box = obj.contentSize();
            place = content.mapBounds({0, 0, box.width, box.height});
        }
        obj.noteDrawn(m_cull ? place.intersected(*m_cull) : place);
    }
    const QTransform t = toQt(content) * m_base;
    switch (obj.kind()) {
    case ObjectKind::Group: {
        const auto& group = static_cast<const Group&>(obj);
        if (!group.mask().empty())
            paintMaskedGroup(p, group, content, t, alpha);
        else
            paintGroup(p, group, content, t, alpha);
        break;
    }
    case ObjectKind::Rect: {
        const auto& rect = static_cast<const RectShape&>(obj);
        const Size size = rect.contentSize();
        p.setWorldTransform(t);
        p.setOpacity(alpha);
        const double sw = rect.stroke() ? rect.strokeWidth() : 0;
        // The stroke lies inside the box, as the box is what layout and hit testing see.
        const QRectF box = QRectF(0, 0, size.width, size.height).adjusted(sw / 2, sw / 2, -sw / 2, -sw / 2);
        p.setPen(sw > 0 ? QPen(toQt(*rect.stroke()), sw) : QPen(Qt::NoPen));
        p.setBrush(rect.fill() ? QBrush(toQt(*rect.fill())) : QBrush(Qt::NoBrush));
        if (rect.cornerRadius() > 0)
            p.drawRoundedRect(box, rect.cornerRadius(), rect.cornerRadius());
        else if (sw == 0 && rect.fill() && t.type() <= QTransform::TxScale)
            p.fillRect(box, toQt(*rect.fill()));
        else
            p.drawRect(box);
        break;
    }
    case ObjectKind::Image: {
        const auto& image = static_cast<const ImageObject&>(obj);
        const Rect& src = image.sourceRect();
        const Size size = image.contentSize();
        const Size largest = image.largestDrawnSize();
        if (largest.width > 0 && largest.height > 0 && src.width <= 0) {
            paintZoomable(p, resolve(image.path(), static_cast<int>(image.baseDir())),
                          image.baseDir() != BaseDir::Resource, largest, QRectF(0, 0, size.width, size.height), t,
                          alpha);
            break;
        }
        paintImage(p, resolve(image.path(), static_cast<int>(image.baseDir())), image.baseDir() != BaseDir::Resource,
                   QRect(qRound(src.x), qRound(src.y), qRound(src.width), qRound(src.height)),
                   QRectF(0, 0, size.width, size.height), t, alpha);
        break;
    }
    case ObjectKind::Text:
        paintText(p, static_cast<const TextObject&>(obj), t, alpha);
        break;
    case ObjectKind::Sprite: {
        const auto& sprite = static_cast<const SpriteObject&>(obj);
        const int frame = sprite.sheetFrame();
        const auto& frames = sprite.frames();
        if (frame < 1 || frame > static_cast<int>(frames.size()))
            break;
        const Rect& src = frames[static_cast<std::size_t>(frame - 1)];
        const Size size = sprite.contentSize();
        paintImage(p, resolve(sprite.sheetPath(), static_cast<int>(BaseDir::Resource)), false,
                   QRect(qRound(src.x), qRound(src.y), qRound(src.width), qRound(src.height)),
                   QRectF(0, 0, size.width, size.height), t, alpha);
        break;
    }
    case ObjectKind::NativeField:
        if (m_drawNativeFields)
            paintNativeField(p, static_cast<const NativeField&>(obj), t, alpha);
        break;
    }
}

void SceneRenderer::paintGroup(QPainter& p, const Group& group, const Transform& content, const QTransform& t,
                               double alpha)
{
    const auto clip = group.clip();
    const std::optional<Rect> outerCull = m_cull;
    if (clip) {
        p.save();
        p.setWorldTransform(t);
        p.setClipRect(QRectF(0, 0, clip->width, clip->height), Qt::IntersectClip);
        const Rect window = content.mapBounds({0, 0, clip->width, clip->height});
        m_cull = m_cull ? m_cull->intersected(window) : window;
    }
    const auto& children = group.children();
    std::size_t first = 0, last = children.size();
    if (m_cull && content.b == 0 && content.c == 0 && content.a > 0 && content.d > 0) {
        // Only the children that can meet the window are looked at, found by halving the rows of a long
        // list. The window is taken a little wider than it is: rounding must never drop a row it touches
        // (painting one more than is seen changes no pixel, as the painter clips). A row passed over keeps
        // the place it was last drawn at: a later change of it repaints that place once more, which costs
        // a little and loses nothing.
        Rect window = content.inverted().mapBounds(*m_cull);
        constexpr double kSlack = 1.0 / 64;
        window = {window.x - kSlack, window.y - kSlack, window.width + 2 * kSlack, window.height + 2 * kSlack};
        std::tie(first, last) = group.childrenMeeting(window);
    }
    Rect drawn;
    for (std::size_t i = first; i < last; ++i) {
        const auto& child = children[i];
        if (!child->isVisible()) {
            child->noteDrawn({});
            continue;
        }
        // Each child's place follows from its parent's, passed down, rather than from a walk up the tree
        // for every object of every frame.
        const Transform childContent = child->localTransform().then(content);
        // Inside a clipping window (a long scrolled list) only what the window shows is painted, so a
        // list costs what its visible rows cost, and pictures out of sight are never decoded. Outside
        // the part painted again, a child stays as it was drawn before.
        Rect place;
        const bool measured = m_cull || m_only;
        if (measured) {
            const Size box = child->contentSize();
            place = childContent.mapBounds({0, 0, box.width, box.height});
            if (m_cull && place.intersected(*m_cull).isEmpty()) {
                child->noteDrawn({});
                continue;
            }
            if (m_only && place.intersected(*m_only).isEmpty()) {
                drawn = drawn.united(child->drawnBounds());
                continue;
            }
        }
        paintObject(p, *child, alpha, childContent, measured ? &place : nullptr);
        drawn = drawn.united(child->drawnBounds());
    }
    group.noteDrawn(drawn);
    if (clip)
        p.restore();
    m_cull = outerCull;
}

std::optional<QByteArray> SceneRenderer::maskedKey(const Group& group, const QTransform& t, const QSize& pixels,
                                                   double dpr)
{
    // Only pictures under the mask (a thumbnail): anything else would need its own account of what it
    // draws from. A box on the device that is not upright is drawn afresh too.
    if (!isAxisAligned(t))
        return std::nullopt;
    QByteArray key;
    const auto put = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const auto putText = [&](const std::string& text) {
        put(text.size());
        key.append(text.data(), static_cast<qsizetype>(text.size()));
    };
    put(t.m11());
    put(t.m22());
    put(dpr);
    put(pixels.width());
    put(pixels.height());
    const Size box = group.clip().value_or(group.contentSize());
    put(box.width);
    put(box.height);
    putText(group.mask());
    for (const auto& child : group.children()) {
        if (!child->isVisible() || child->alpha() <= 0)
            continue;
        if (child->kind() != ObjectKind::Image)
            return std::nullopt;
        const auto& image = static_cast<const ImageObject&>(*child);
        const Size largest = image.largestDrawnSize();
        if (largest.width > 0 && largest.height > 0)
            return std::nullopt;
        const Transform place = image.localTransform();
        const Size size = image.contentSize();
        const Rect& src = image.sourceRect();
        for (double v : {place.a, place.b, place.c, place.d, place.tx, place.ty, size.width, size.height, src.x, src.y,
                         src.width, src.height, image.alpha()})
            put(v);
        putText(image.path());
        put(image.baseDir());
        put(m_images.version(resolve(image.path(), static_cast<int>(image.baseDir())),
                             image.baseDir() != BaseDir::Resource));
    }
    return key;
}

void SceneRenderer::paintMaskedGroup(QPainter& p, const Group& group, const Transform& content, const QTransform& t,
                                     double alpha)
{
    const Size box = group.clip().value_or(group.contentSize());
    if (box.width <= 0 || box.height <= 0)
        return;
    const QRectF bounds = t.mapRect(QRectF(0, 0, box.width, box.height));
    const double dpr = devicePixelRatio(p);
    const QSize pixels(static_cast<int>(std::ceil(bounds.width() * dpr)),
                       static_cast<int>(std::ceil(bounds.height() * dpr)));
    if (pixels.isEmpty())
        return;
    const Rect boxPlace = content.mapBounds({0, 0, box.width, box.height});
    const Rect layerPlace = m_cull ? boxPlace.intersected(*m_cull) : boxPlace;
    // A thumbnail at rest is masked once and kept; the group's own alpha (its fade in) is then the
    // opacity of the blit, so a fading row does not mask afresh on every frame of its fade either.
    const std::optional<QByteArray> key = maskedKey(group, t, pixels, dpr);
    const double drawnAlpha = key ? 1.0 : alpha;
    const QImage* layer = nullptr;
    QImage fresh;
    if (key) {
        auto it = m_masked.find(*key);
        if (it != m_masked.end()) {
            it->frame = m_frame;
            layer = &it->image;
        }
    }
    if (!layer) {
        fresh = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        fresh.setDevicePixelRatio(dpr);
        fresh.fill(Qt::transparent);
        QPainter lp(&fresh);
        lp.setRenderHints(p.renderHints());
        const QTransform savedBase = m_base;
        const QTransform shift = QTransform::fromTranslate(-bounds.x(), -bounds.y());
        m_base = m_base * shift;
        // What is kept here need not be kept in the scaled pictures as well; and it is drawn whole, not
        // cut to the part of the list window it shows in now.
        const std::optional<Rect> outerCull = m_cull;
        if (key) {
            m_scaleOnce = true;
            m_cull.reset();
        }
        paintGroup(lp, group, content, t * shift, drawnAlpha);
        m_scaleOnce = false;
        m_cull = outerCull;
        m_base = savedBase;
        const QImage& mask = m_images.source(resolve(group.mask(), static_cast<int>(BaseDir::Resource)), false);
        if (!mask.isNull()) {
            lp.setClipping(false);
            lp.setOpacity(1);
            lp.setWorldTransform(t * shift);
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.drawImage(QRectF(0, 0, box.width, box.height), mask);
        }
        lp.end();
        layer = key ? keepMasked(*key, std::move(fresh)) : &fresh;
    } else {
        // The kept picture is blitted where the group is now: what is under the mask is noted there too,
        // or a later change of it would repaint where it was first masked rather than where it shows.
        noteDrawnWithin(group, layerPlace);
    }
    group.noteDrawn(layerPlace);
    p.save();
    p.setWorldTransform(QTransform());
    p.setOpacity(key ? alpha : 1);
    blitInBands(p, bounds.topLeft(), *layer);
    p.restore();
}

const QImage* SceneRenderer::keepMasked(const QByteArray& key, QImage image)
{
    const std::int64_t bytes = image.sizeInBytes();
    if (m_maskedBytes + bytes > kMaskedBytes) {
        // What this frame has not drawn goes first; a frame that shows more than the budget holds keeps
        // what it has and masks the rest afresh.
        for (auto it = m_masked.begin(); it != m_masked.end();) {
            if (it->frame != m_frame) {
                m_maskedBytes -= it->image.sizeInBytes();
                it = m_masked.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (m_maskedBytes + bytes > kMaskedBytes) {
        m_unkeptMask = std::move(image);
        return &m_unkeptMask;
    }
    m_maskedBytes += bytes;
    auto& slot = m_masked[key];
    slot.image = std::move(image);
    slot.frame = m_frame;
    return &slot.image;
}

void SceneRenderer::paintImage(QPainter& p, const QString& path, bool mutableFile, const QRect& source,
                               const QRectF& box, const QTransform& t, double alpha)
{
    if (box.isEmpty())
        return;
    p.setOpacity(alpha);
    const double dpr = devicePixelRatio(p);
    if (isAxisAligned(t)) {
        // Blit a copy made at exactly the device size, so the paint engine never resamples per frame.
        const QRectF device = (t * QTransform::fromScale(dpr, dpr)).mapRect(box);
        const QRect pixels(qRound(device.x()), qRound(device.y()), qMax(1, qRound(device.width())),
                           qMax(1, qRound(device.height())));
        p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        if (m_scaleOnce) {
            if (const QImage img = m_images.scaledCopy(path, mutableFile, source, pixels.size()); !img.isNull()) {
                blitInBands(p, pixels.topLeft(), img);
                return;
            }
            p.drawImage(pixels.topLeft(), ImageCache::placeholder(pixels.size()));
        } else if (const QImage* img = m_images.scaled(path, mutableFile, source, pixels.size()))
            blitInBands(p, pixels.topLeft(), *img);
        else
            p.drawImage(pixels.topLeft(), ImageCache::placeholder(pixels.size()));
        return;
    }
    p.setWorldTransform(t);
    const QImage& img = m_images.source(path, mutableFile);
    if (img.isNull()) {
        p.drawImage(box, ImageCache::placeholder(box.size().toSize()));
        return;
    }
    p.drawImage(box, img, source.isEmpty() ? QRectF(img.rect()) : QRectF(source));
}

void SceneRenderer::paintZoomable(QPainter& p, const QString& path, bool mutableFile, const Size& largest,
                                  const QRectF& box, const QTransform& t, double alpha)
{
    if (box.isEmpty())
        return;
    const double dpr = devicePixelRatio(p);
    // The scale comes from m_base and leaves out the object's own transform, so zooming the object
    // does not ask for a new decode size. A determinant of 4 gives 2; with a ratio of 1.5, a
    // largest size of 300x200 is decoded for 900x600.
    const double contentScale = std::sqrt(std::abs(m_base.determinant())) * dpr;
    const QSize decodeSize(qMax(1, qRound(largest.width * contentScale)),
                           qMax(1, qRound(largest.height * contentScale)));
    const ImageCache::Zoomable* z = m_images.zoomable(path, mutableFile, decodeSize);
    p.setOpacity(alpha);
    p.setWorldTransform(t);
    if (!z) {
        p.drawImage(box, ImageCache::placeholder(box.size().toSize()));
        return;
    }
    // Drawn from the smaller picture while it is still at least as large as the box on the device, so
    // the sampling never drops pixels of a picture more than twice the drawn size.
    const QRectF device = (t * QTransform::fromScale(dpr, dpr)).mapRect(box);
    // The half pixel absorbs fractions in the mapped width: with a half level 450 wide, a box of
    // 450.4 still uses it and one of 451 takes the full level.
    const QImage& level = device.width() <= z->half.width() + 0.5 ? z->half : z->full;
    p.drawImage(box, level);
}

void SceneRenderer::paintText(QPainter& p, const TextObject& text, const QTransform& t, double alpha)
{
    if (text.text().empty())
        return;
    const TextStyle& style = text.style();
    // The key is built in one kept buffer, so a text drawn before costs no allocation: the numbers as
    // they are stored, then the font's path with its length in front, then the text.
    std::string& key = m_textKey;
    key.clear();
    const auto put = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(style.size);
    put(style.align);
    put(text.wrapWidth());
    put(style.font.size());
    key += style.font;
    key += text.text();
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        if (m_texts.size() > 4000)
            m_texts.clear();
        const QFont font = m_fonts->font(style);
        QStaticText st(QString::fromStdString(text.text()));
        st.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setAlignment(static_cast<Qt::Alignment>(QtTextMeasurer::alignmentFlags(style.align)));
        if (text.wrapWidth() > 0) {
            st.setTextWidth(text.wrapWidth());
            option.setWrapMode(QTextOption::WordWrap);
        } else {
            option.setWrapMode(QTextOption::NoWrap);
        }
        st.setTextOption(option);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(t, font);
        it = m_texts.emplace(key, LaidOutText{st, font}).first;
    }
    const QFont& font = it->second.font;
    const QStaticText& laidOut = it->second.text;
    p.setWorldTransform(t);
    p.setOpacity(alpha);
    p.setFont(font);
    p.setPen(toQt(style.color));
    p.drawStaticText(QPointF(0, 0), laidOut);
}

void SceneRenderer::paintNativeField(QPainter& p, const NativeField& field, const QTransform& t, double alpha)
{
    const Size size = field.contentSize();
    p.setWorldTransform(t);
    p.setOpacity(alpha);
    const QRectF box(0, 0, size.width, size.height);
    if (field.hasBackground()) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
    }
    const bool showPlaceholder = field.text().empty();
    QString shown = QString::fromStdString(showPlaceholder ? field.placeholder() : field.text());
    // One bullet for each UTF-16 unit of the text; a placeholder is not hidden.
    if (field.isSecure() && !showPlaceholder)
        shown = QString(shown.size(), QChar(0x2022));
    const TextStyle& style = field.font();
    p.setFont(m_fonts->font(style));
    p.setPen(showPlaceholder ? QColor(160, 160, 160) : toQt(style.color));
    int flags = QtTextMeasurer::alignmentFlags(style.align);
    flags |= field.isMultiline() ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter;
    // The text is inset by 8 on both sides, so a box 200 wide leaves 184 for it.
    p.drawText(box.adjusted(8, field.isMultiline() ? 6 : 0, -8, 0), flags, shown);
}

} // namespace kv
