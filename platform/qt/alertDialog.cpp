#include "platform/qt/alertDialog.h"

#include "platform/qt/appColours.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int kWidth = 340;    // a phone alert's width, narrower only in a narrower window
constexpr int kMinWidth = 180; // the message's width in the narrowest window
constexpr int kMargin = 20;
constexpr int kButtonSpacing = 6;

QString buttonSheet()
{
    // The border is always there, in the button's own colour until it has the focus: a border that came
    // with the focus would take its room from the label, laid out without it, and clip its last letter.
    return QString("QPushButton { background: %1; color: white; border: 2px solid %1; border-radius: 6px;"
                   " padding: 8px 18px; }"
                   "QPushButton:pressed { background: %2; border-color: %2; }"
                   "QPushButton:focus { outline: none; border-color: %3; }")
        .arg(appcolours::kAccent.name(), appcolours::kAccentDark.name(), appcolours::kAccentDark.name());
}

// The message's width: a phone alert's, or less in a window too narrow for it (with room to spare on
// both sides, as a phone leaves).
int contentWidth(const QWidget* parent)
{
    if (!parent)
        return kWidth;
    return std::clamp(parent->width() - 2 * kMargin - 2 * kMargin, kMinWidth, kWidth);
}

// A font a little larger than the given one, whether it was sized in pixels or in points.
QFont enlarged(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

int AlertDialog::heightLimit(const QWidget* parent)
{
    // Tries the parent's screen, then the primary one, then assumes a height of 768, which gives a
    // limit of 614 after integer division.
    const QScreen* screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    return screenHeight * 8 / 10;
}

AlertDialog::AlertDialog(QWidget* parent, const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons, int cancelButton, const QFont& textFont,
                         const QFont& buttonFont, std::function<void(int)> onButton)
    : QDialog(parent), m_cancelButton(cancelButton), m_onButton(std::move(onButton))
{
    setWindowTitle(QString::fromStdString(title));
    setAccessibleName(QString::fromStdString(title));
    setAccessibleDescription(QString::fromStdString(message));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString("QDialog { background: white; } QLabel { color: %1; }").arg(appcolours::kText.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, 18, kMargin, 16);
    const int width = contentWidth(parent);
    layout->setSpacing(12);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!title.empty()) {
        auto* heading = new QLabel(QString::fromStdString(title), this);
        heading->setFont(enlarged(buttonFont, 1.15));
        heading->setWordWrap(true);
        heading->setFixedWidth(width);
        layout->addWidget(heading);
    }

    auto* text = new QLabel(QString::fromStdString(message));
    text->setFont(textFont);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFixedWidth(width);
    const int textHeight = text->heightForWidth(width);

    // Title, buttons and margins take what is left of the limit; the message gets the rest.
    const int chrome = 18 + 16 + 12 * 2 + (title.empty() ? 0 : QFontMetrics(buttonFont).height() * 2) +
                       QFontMetrics(buttonFont).height() + 24;
    const int messageRoom = std::max(80, heightLimit(parent) - chrome);
    if (textHeight > messageRoom) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName("alertMessageScroll");
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(text);
        m_scroll->setFixedSize(width + m_scroll->verticalScrollBar()->sizeHint().width() + 4, messageRoom);
        layout->addWidget(m_scroll);
    } else {
        text->setParent(this);
        layout->addWidget(text);
    }

    int rowWidth = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(QString::fromStdString(buttons[i]), this);
        b->setFont(buttonFont);
        b->setStyleSheet(buttonSheet());
        b->setCursor(Qt::PointingHandCursor);
        const int index = static_cast<int>(i) + 1;
        connect(b, &QPushButton::clicked, this, [this, index] {
            if (m_onButton)
                m_onButton(index);
        });
        rowWidth += b->sizeHint().width() + (i > 0 ? kButtonSpacing : 0);
        m_buttons.push_back(b);
    }
    // Side by side at the right when they fit the message's width; else one under another across it,
    // as a phone lists the choices of a wide alert.
    QBoxLayout* row = nullptr;
    if (rowWidth <= width) {
        row = new QHBoxLayout;
        row->addStretch(1);
    } else {
        row = new QVBoxLayout;
    }
    row->setSpacing(kButtonSpacing);
    for (QPushButton* b : m_buttons)
        row->addWidget(b);
    layout->addLayout(row);
    QPushButton* first = m_buttons.empty() ? nullptr : m_buttons.front();
    if (first) {
        first->setDefault(true);
        first->setFocus(Qt::OtherFocusReason);
    }
}

QPushButton* AlertDialog::button(int index) const
{
    return index >= 1 && index <= static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(index) - 1]
                                                                     : nullptr;
}

void AlertDialog::reject()
{
    if (m_cancelButton > 0 && m_onButton)
        m_onButton(m_cancelButton);
}

void AlertDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt announces a new top-level window's removal but not its coming: a screen reader that keeps the
    // application's windows in a list would go on reading only the main window while the alert holds the
    // keyboard. The alert is told as a new window of the application first, then raised.
    QAccessibleEvent created(this, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace kv
