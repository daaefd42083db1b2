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

namespace kv {

namespace {

constexpr int kWidth = 340; // a phone alert's width, whatever the window's

QString buttonSheet()
{
    return QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 8px 18px; }"
                   "QPushButton:pressed { background: %2; }"
                   "QPushButton:focus { outline: none; border: 2px solid %3; }")
        .arg(appcolours::kAccent.name(), appcolours::kAccentDark.name(), appcolours::kAccentDark.name());
}

} // namespace

int AlertDialog::heightLimit(const QWidget* parent)
{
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
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!title.empty()) {
        auto* heading = new QLabel(QString::fromStdString(title), this);
        QFont bold = buttonFont;
        bold.setPointSizeF(textFont.pointSizeF() * 1.15);
        heading->setFont(bold);
        heading->setWordWrap(true);
        heading->setFixedWidth(kWidth);
        layout->addWidget(heading);
    }

    auto* text = new QLabel(QString::fromStdString(message));
    text->setFont(textFont);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFixedWidth(kWidth);
    const int textHeight = text->heightForWidth(kWidth);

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
        m_scroll->setFixedSize(kWidth + m_scroll->verticalScrollBar()->sizeHint().width() + 4, messageRoom);
        layout->addWidget(m_scroll);
    } else {
        text->setParent(this);
        layout->addWidget(text);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* first = nullptr;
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
        row->addWidget(b);
        m_buttons.push_back(b);
        if (!first)
            first = b;
    }
    layout->addLayout(row);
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
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace kv
