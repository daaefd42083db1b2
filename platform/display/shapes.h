#pragma once
// The drawable leaves of the display tree: rectangles, images, texts and sprites.

#include "platform/device/files.h"
#include "platform/display/displayObject.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

class RectShape : public DisplayObject {
public:
    RectShape(double width, double height) : m_size{width, height} {}
    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::Rect; }
    [[nodiscard]] Size contentSize() const override { return m_size; }
    void setSize(double w, double h) override;

    void setFill(Color c);
    void setStroke(Color c, double width);
    void setCornerRadius(double r);
    [[nodiscard]] std::optional<Color> fill() const { return m_fill; }
    [[nodiscard]] std::optional<Color> stroke() const { return m_stroke; }
    [[nodiscard]] double strokeWidth() const { return m_strokeWidth; }
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }

private:
    Size m_size;
    std::optional<Color> m_fill = Color{1, 1, 1, 1};
    std::optional<Color> m_stroke;
    double m_strokeWidth = 0;
    double m_cornerRadius = 0;
};

// An image file. With no size given it takes the file's pixel size (read once through the Images
// service). A file that cannot be read is drawn as a visible placeholder of the requested size and
// reported once on the console.
class ImageObject : public DisplayObject {
public:
    ImageObject(std::string path, BaseDir dir = BaseDir::Resource);
    ImageObject(std::string path, double width, double height, BaseDir dir = BaseDir::Resource);
    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::Image; }
    [[nodiscard]] Size contentSize() const override { return m_size; }
    void setSize(double w, double h) override;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] BaseDir baseDir() const { return m_dir; }
    // Part of the file drawn, in file pixels (a frame of a sheet); empty means the whole file.
    void setSourceRect(Rect r);
    [[nodiscard]] const Rect& sourceRect() const { return m_source; }
    // The largest size, in content units, the image will be drawn at while it lives (a zoomable photo).
    // A backend decodes the file once for that size and draws every scale from it, instead of decoding
    // or rescaling the whole file for each new size. Empty: sizes are not known in advance.
    void setLargestDrawnSize(Size s) { m_largest = s; }
    [[nodiscard]] Size largestDrawnSize() const { return m_largest; }

private:
    std::string m_path;
    BaseDir m_dir;
    Size m_size;
    Rect m_source;
    Size m_largest;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font = "fonts/Roboto-Regular.ttf"; // resource path of a TTF
    double size = 24;
    Color color{0, 0, 0, 1};
    TextAlign align = TextAlign::Left;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A text in one font. Width 0: one line as wide as the text; otherwise wrapped to that width.
class TextObject : public DisplayObject {
public:
    TextObject(std::string text, TextStyle style, double width = 0, double height = 0);
    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::Text; }
    [[nodiscard]] Size contentSize() const override;
    void setSize(double w, double h) override;

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(std::string t);
    [[nodiscard]] const TextStyle& style() const { return m_style; }
    void setStyle(TextStyle s);
    void setColor(Color c);
    void setFontSize(double size);
    [[nodiscard]] double wrapWidth() const { return m_width; }
    [[nodiscard]] double fixedHeight() const { return m_height; }

private:
    std::string m_text;
    TextStyle m_style;
    double m_width = 0, m_height = 0;
    mutable std::optional<Size> m_measured;
};

// Measures text for layout and hit testing; installed by the backend (both use Qt's font engine).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    [[nodiscard]] virtual Size measure(const std::string& text, const TextStyle& style, double wrapWidth) = 0;
    static void install(TextMeasurer* m);
    static TextMeasurer* instance();
};

// Sprite sheets: a frame table over one image, and named sequences of frames.
struct SpriteSequence {
    std::string name{};
    int start = 1;             // first frame (1-based)
    int count = 1;             // consecutive frames from start; ignored when `frames` is given
    std::vector<int> frames{}; // explicit frame list (1-based)
    double time = 1000;        // ms for the whole sequence
    int loopCount = 0;         // 0: forever
};

// A playing sprite's frame is a function of the clock: it is worked out when it is read (by the renderer,
// a test, a query), so a sprite costs no frame of its own. The window asks playingSpritesShown() at each
// of its frames, which also tells it whether it needs frames at all: a sprite nobody can see (hidden
// itself or under a hidden group) neither repaints the window nor keeps its frame timer going.
class SpriteObject : public DisplayObject {
public:
    SpriteObject(std::string sheetPath, std::vector<Rect> frames, std::vector<SpriteSequence> sequences);
    ~SpriteObject() override;
    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::Sprite; }
    [[nodiscard]] Size contentSize() const override;
    // A sheet whose frames share one size (every spinner) keeps it while it plays.
    [[nodiscard]] bool hasSteadySize() const override { return m_framesAlike; }

    void setSequence(const std::string& name);
    void play();
    void pause();
    void setFrame(int indexInSequence); // 1-based within the current sequence
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] int frameIndex() const; // 1-based within the sequence
    [[nodiscard]] int sheetFrame() const; // 1-based in the frame table
    [[nodiscard]] const std::string& sequence() const { return m_sequence; }
    [[nodiscard]] const std::string& sheetPath() const { return m_sheet; }
    [[nodiscard]] const std::vector<Rect>& frames() const { return m_frames; }

    // For the window, at each frame: marks the scene changed when a visible playing sprite has moved to
    // another frame since the last call, and says whether any playing sprite can be seen.
    static bool playingSpritesShown();

private:
    struct Position {
        int index;
        bool ended; // a sequence with a loop count has run all its loops
    };
    [[nodiscard]] Position positionAt(double now) const;
    void settle();
    [[nodiscard]] const SpriteSequence* current() const;
    std::string m_sheet;
    std::vector<Rect> m_frames;
    std::vector<SpriteSequence> m_sequences;
    bool m_framesAlike = true;
    std::string m_sequence;
    bool m_playing = false;
    int m_frameIndex = 1;
    double m_startedAt = 0;
    int m_startIndex = 1;
    int m_reportedIndex = 0; // the frame last reported to the window
};

} // namespace kv
