#pragma once
// Paints a Stage into a QPainter: the visible area letterboxed into a target rectangle (scaled to fit,
// centred, black bars), at whatever device scale the painter's device has. Decoded and pre-scaled
// images and laid-out texts are cached, so an unchanged frame costs only the blits.
//
// Native fields are skipped by default (the Qt backend shows real widgets over the canvas); headless
// screenshots turn on drawNativeFields to see them as white boxes with their text or placeholder.

#include "platform/display/stage.h"
#include "platform/qt/imageCache.h"
#include "platform/qt/qtFonts.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace kv {

class Files;
class Console;
class Group;
class NativeField;

class SceneRenderer {
public:
    // Beside the content area when the window's shape differs from the device's: the screens' own grey,
    // so the margins read as part of the app rather than a hole in it.
    static inline const QColor kLetterbox{220, 221, 223};

    SceneRenderer(const Files& files, std::shared_ptr<QtFonts> fonts, Console* console);

    void setDrawNativeFields(bool on) { m_drawNativeFields = on; }

    // only: the part of the content area to paint again (content coordinates), when not all of it; what
    // lies wholly outside it is skipped, and the painter's clip is the caller's. Every object painted gets
    // its drawn place noted (DisplayObject::noteDrawn), for the damage of its next change.
    void render(QPainter& painter, const Stage& stage, const QRectF& target, const std::optional<Rect>& only = {});

    // Content units -> target coordinates for that stage and target (also used to place widgets and to
    // map pointer positions back into the scene).
    [[nodiscard]] static QTransform contentToTarget(const Stage& stage, const QRectF& target);
    [[nodiscard]] static Rect paintedArea(const Stage& stage);

    [[nodiscard]] ImageCache& imageCache() { return m_images; }

private:
    // Whether the first thing painted is an opaque box over the whole content area, which is in whole
    // device pixels: then nothing of the letterbox colour under it shows.
    [[nodiscard]] static bool coveredByBackdrop(const Stage& stage, const Rect& area, const QRectF& areaOnDevice);
    // content: obj's own contentTransform(), worked out by the caller from the parent's.
    // measured: the object's box in content coordinates, when the caller has it already.
    void paintObject(QPainter& p, const DisplayObject& obj, double alpha, const Transform& content,
                     const Rect* measured = nullptr);
    void paintGroup(QPainter& p, const Group& group, const Transform& content, const QTransform& t, double alpha);
    void paintMaskedGroup(QPainter& p, const Group& group, const Transform& content, const QTransform& t, double alpha);
    // What a masked group's picture is made from, bit for bit; none when it is not kept (see the .cpp).
    [[nodiscard]] std::optional<QByteArray> maskedKey(const Group& group, const QTransform& t, const QSize& pixels,
                                                      double dpr);
    const QImage* keepMasked(const QByteArray& key, QImage image);
    void paintImage(QPainter& p, const QString& path, bool mutableFile, const QRect& source, const QRectF& box,
                    const QTransform& t, double alpha);
    void paintZoomable(QPainter& p, const QString& path, bool mutableFile, const Size& largest, const QRectF& box,
                       const QTransform& t, double alpha);
    void paintText(QPainter& p, const TextObject& text, const QTransform& t, double alpha);
    void paintNativeField(QPainter& p, const NativeField& field, const QTransform& t, double alpha);
    [[nodiscard]] QString resolve(const std::string& path, int baseDir) const;

    const Files& m_files;
    std::shared_ptr<QtFonts> m_fonts;
    ImageCache m_images;
    QTransform m_base; // content units -> painter world coordinates
    bool m_drawNativeFields = false;
    std::optional<Rect> m_cull; // content-area bounds of the innermost clipping window being painted
    std::optional<Rect> m_only; // the part of the content area painted again, when not all of it
    struct LaidOutText {
        QStaticText text;
        QFont font;
    };
    std::unordered_map<std::string, LaidOutText> m_texts;
    std::string m_textKey;
    // Masked thumbnails as drawn: a screen of a list shows about seven, 0.75 MB each at DPR 2.
    static constexpr std::int64_t kMaskedBytes = 8ll << 20;
    struct Masked {
        QImage image;
        std::uint64_t frame = 0; // the last frame that drew it
    };
    QHash<QByteArray, Masked> m_masked;
    std::int64_t m_maskedBytes = 0;
    QImage m_unkeptMask;
    std::uint64_t m_frame = 0;
    bool m_scaleOnce = false; // painting a picture that is kept masked: its scaled copy is not kept
    QHash<QString, QString> m_resolved;
};

} // namespace kv
