#pragma once
// Line and solid pictograms drawn as vector shapes, so every icon in the set shares one stroke weight.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace kv::assetgen {

enum class Glyph {
    Bell,
    Person,
    Teacher,
    Gear,
    Lock,
    Camera,
    Mic,
    Cup,
    Coins,
    House,
    Send,
    List,
    Mail,
    Exit,
    CloudUp,
    Pencil,
    Flag,
    Bin,
    MagnifierPlus,
    Note,
    Clock,
    Tick,
    QuestionBubble,
    AnswerBubble,
    Card,
    Key,
    Exclamation,
    BackArrow,
    Menu,
    Play,
    Pause,
    Stop,
    Picture,
    Refresh,
    ChevronRight,
    ChevronDown,
};

// Call once on the main thread before painting glyphs from several threads.
void prepareGlyphs();

// Draws `glyph` fitted into the square centred in `box`.
void drawGlyph(QPainter& p, const QRectF& box, Glyph glyph, const QColor& colour);

// A glyph in white (or `ink`) on a filled disc, the look of every round icon in the set.
void discIcon(QPainter& p, const QRectF& box, Glyph glyph, const QColor& disc, const QColor& ink = Qt::white,
              qreal glyphScale = 0.56);

} // namespace kv::assetgen
