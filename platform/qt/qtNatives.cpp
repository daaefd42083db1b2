#include "platform/qt/qtNatives.h"

#include "platform/access/keyboardFocus.h"
#include "platform/core/errors.h"
#include "platform/native/focusOrder.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"
#include "platform/qt/alertDialog.h"
#include "platform/qt/qtFonts.h"
#include "platform/qt/qtWindow.h"
#include "platform/qt/webPageLoader.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <set>

namespace kv {

// A layer over the whole canvas that swallows every touch and shows a turning arc.
class ActivityLayer : public QWidget {
public:
    explicit ActivityLayer(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        m_spin.setInterval(50);
        QObject::connect(&m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        hide();
    }
    // "%42" under the arc while an upload goes; empty for the plain indicator.
    void setProgress(QString text)
    {
        m_progress = std::move(text);
        update();
    }
    void setOn(bool on)
    {
        if (!on)
            m_progress.clear();
        setVisible(on);
        if (on) {
            raise();
            m_spin.start();
        } else {
            m_spin.stop();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 90));
        const int d = std::max(24, std::min(width(), height()) / 10);
        const QRectF box(width() / 2.0 - d / 2.0, height() / 2.0 - d / 2.0, d, d);
        p.setPen(QPen(Qt::white, d / 8.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, -m_angle * 16, 270 * 16);
        if (!m_progress.isEmpty()) {
            QFont font = p.font();
            font.setPixelSize(std::max(12, d * 2 / 5));
            font.setBold(true);
            p.setFont(font);
            // On a dark pill, so it reads over a white card as well as over the dimmed screen.
            const QFontMetricsF metrics(font);
            const double w = metrics.horizontalAdvance(m_progress) + d / 2.0, h = metrics.height() + d / 8.0;
            const QRectF pill(width() / 2.0 - w / 2, box.bottom() + d / 4.0, w, h);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 150));
            p.drawRoundedRect(pill, h / 2, h / 2);
            p.setPen(Qt::white);
            p.drawText(pill, Qt::AlignCenter, m_progress);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }

private:
    QTimer m_spin;
    int m_angle = 0;
    QString m_progress;
};

// The widget of one field: either line or box is set, never both, by whether the field is
// multiline. The pointers own nothing, since the window is the widget's parent and the widget owns
// its effect. shownText is the text last synced or reported, against which repeated change signals
// are dropped.
struct QtNatives::FieldWidget {
    QLineEdit* line = nullptr;
    QTextEdit* box = nullptr;
    QGraphicsOpacityEffect* opacity = nullptr;
    std::string shownText;
    QWidget* widget() const { return line ? static_cast<QWidget*>(line) : static_cast<QWidget*>(box); }
};

namespace {

// What the user typed in one change: the part of the new text between the common beginning and end.
std::string insertedPart(const QString& before, const QString& after)
{
    // From "cat" to "cart" the common beginning is "ca", so start is 2; the common end "t" moves
    // endAfter from 4 to 3, and the result is "r". A pure deletion gives an empty string.
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    qsizetype endBefore = before.size(), endAfter = after.size();
    // Stopping at start keeps the two common parts from overlapping: "aa" to "aaa" has start 2 and
    // yields one "a", not a negative length.
    while (endBefore > start && endAfter > start && before[endBefore - 1] == after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    return after.mid(start, endAfter - start).toStdString();
}

// The keyboard type picks the first hint and the other flags are added to it, so a secure field
// loses word prediction even when its autocorrection is on.
Qt::InputMethodHints hintsFor(const NativeField& f)
{
    Qt::InputMethodHints h = Qt::ImhNone;
    switch (f.keyboardType()) {
    case KeyboardType::Number:
        h |= Qt::ImhDigitsOnly;
        break;
    case KeyboardType::Phone:
        h |= Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::Email:
        h |= Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::Default:
        break;
    }
    if (!f.autocorrection())
        h |= Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (f.isSecure())
        h |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    return h;
}

// Watches a field's widget: its focus coming in, the keys that walk the screen's fields (Tab and
// Shift+Tab follow the reading order of the screen, not Qt's chain of widgets, which knows nothing of
// the painted canvas between them) and, for a single-line field, its return key. A line edit that has
// handled Return passes the key on to its parent, the window, whose own Return presses the default
// button: taken here, the key ends with the field, which presses that button itself when it should.
class FieldWatcher : public QObject {
public:
    FieldWatcher(QObject* parent, std::function<void()> onFocusIn, std::function<void(bool backwards)> onTab,
                 std::function<void()> onReturn)
        : QObject(parent), m_onFocusIn(std::move(onFocusIn)), m_onTab(std::move(onTab)), m_onReturn(std::move(onReturn))
    {
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_onFocusIn();
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (tab || key->key() == Qt::Key_Backtab) {
                m_onTab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (m_onReturn && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (!key->isAutoRepeat())
                    m_onReturn();
                return true;
            }
        }
        if (m_onReturn && e->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(obj, e);
    }

private:
    std::function<void()> m_onFocusIn;
    std::function<void(bool)> m_onTab;
    std::function<void()> m_onReturn;
};

} // namespace

QtNatives::QtNatives(QtWindow& window, std::shared_ptr<QtFonts> fonts)
    : m_window(window), m_fonts(std::move(fonts)), m_activity(new ActivityLayer(&window)),
      m_web(std::make_unique<WebPageLoader>(&window))
{
    layoutOverlays();
}

QLabel& QtNatives::noticeLabel()
{
    // Made with the first notice: sizing a label is the first text layout of the process, which loads
    // the system's font configuration, and the first screen has no notice to show.
    if (!m_notice) {
        m_notice = new QLabel(&m_window);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setStyleSheet(
            "QLabel { background: rgba(40,40,40,220); color: white; border-radius: 8px; padding: 10px; }");
        m_notice->hide();
    }
    return *m_notice;
}

QtNatives::~QtNatives()
{
    for (auto& [id, box] : m_alerts)
        if (box)
            box->deleteLater();
}

QWidget* QtNatives::widgetFor(const NativeField* field) const
{
    // The const_cast only matches the map's key type; the field is not changed.
    auto it = m_fields.find(const_cast<NativeField*>(field));
    return it == m_fields.end() ? nullptr : it->second->widget();
}

AlertDialog* QtNatives::alertDialog(std::uint64_t id) const
{
    const auto it = m_alerts.find(id);
    return it == m_alerts.end() ? nullptr : it->second.data();
}

void QtNatives::syncFields()
{
    // Placing widgets can send signals that lead back here; a nested call returns and leaves the
    // running pass to finish.
    if (m_syncing)
        return;
    m_syncing = true;
    const auto& live = NativeField::all();
    const std::set<NativeField*> alive(live.begin(), live.end());
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        // A field missing from the live list may already be destroyed, so its pointer is only
        // compared, never followed.
        if (!alive.count(it->first)) {
            // Deleted later because this pass can run inside a signal of that very widget, by way
            // of userChangedText.
            it->second->widget()->deleteLater();
            it = m_fields.erase(it);
        } else {
            ++it;
        }
    }
    for (NativeField* f : live) {
        if (!m_fields.count(f))
            createWidget(f);
        updateWidget(f, *m_fields[f]);
    }
    m_syncing = false;
}

void QtNatives::createWidget(NativeField* field)
{
    auto fw = std::make_unique<FieldWidget>();
    QWidget* w;
    if (field->isMultiline()) {
        fw->box = new QTextEdit(&m_window);
        fw->box->setAcceptRichText(false);
        QObject::connect(fw->box, &QTextEdit::textChanged, fw->box, [this, field] {
            if (m_syncing)
                return;
            userChangedText(field, m_fields[field]->box->toPlainText().toStdString());
        });
        w = fw->box;
    } else {
        fw->line = new QLineEdit(&m_window);
        QObject::connect(fw->line, &QLineEdit::textEdited, fw->line,
                         [this, field](const QString& t) { userChangedText(field, t.toStdString()); });
        // Assistive technology sets a field's value with setText, which is no edit to Qt; the app must
        // still hear of it. The app's own syncs block the signal, and a typed change arrives here too,
        // before textEdited, so the second report of the same text is dropped.
        QObject::connect(fw->line, &QLineEdit::textChanged, fw->line, [this, field](const QString& t) {
            if (!m_syncing && t.toStdString() != m_fields[field]->shownText)
                userChangedText(field, t.toStdString());
        });
        w = fw->line;
    }
    w->setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Only the user's click or the app's setKeyboardFocus gives a field the keyboard, never Qt's own
    // focus chain when the window opens.
    w->setFocusPolicy(Qt::ClickFocus);
    w->installEventFilter(new FieldWatcher(
        w,
        [this, field] {
            if (keyboardFocus() == field)
                return;
            if (m_syncing) {
                // Qt moved its focus on its own (a widget shown or hidden while placing them): the app's
                // keyboard focus stays where it is, so what the user types goes where the app shows it.
                QMetaObject::invokeMethod(
                    &m_window,
                    [this] {
                        if (keyboardFocus())
                            focusTaken(keyboardFocus());
                        else
                            focusChanged(nullptr);
                    },
                    Qt::QueuedConnection);
                return;
            }
            guarded("native field", [&] { field->userBegan(); });
            m_window.pump();
        },
        [this](bool backwards) {
            guarded("key", [&] { KeyboardFocus::move(*platform().stage, *platform().natives, backwards); });
            m_window.pump();
        },
        field->isMultiline() ? std::function<void()>{} : [this, field] {
            guarded("native field", [&] {
                field->userSubmitted();
                pressDefaultAfterReturn(field);
            });
            m_window.pump();
        }));
    fw->opacity = new QGraphicsOpacityEffect(w);
    fw->opacity->setOpacity(1);
    fw->opacity->setEnabled(false);
    w->setGraphicsEffect(fw->opacity);
    m_fields[field] = std::move(fw);
}

void QtNatives::userChangedText(NativeField* field, const std::string& newText)
{
    FieldWidget& fw = *m_fields[field];
    if (newText == fw.shownText)
        return; // already reported (a change reaches both textChanged and textEdited)
    // Worked out before userEdit, which may replace the field's text that the comparison starts
    // from.
    const std::string typed = insertedPart(QString::fromStdString(field->text()), QString::fromStdString(newText));
    guarded("native field", [&] { field->userEdit(newText, typed); });
    fw.shownText = newText;
    // The app may rewrite the text in its handler (length limits); the next sync shows that.
    syncFields();
    m_window.pump();
}

void QtNatives::updateWidget(NativeField* field, FieldWidget& fw)
{
    QWidget* w = fw.widget();
    const double alpha = field->effectiveAlpha();
    // The widget lies above the whole canvas: under an open overlay it would cover the overlay's drawn
    // controls and take their clicks.
    const bool visible = field->isEffectivelyVisible() && alpha > 0 && !isCoveredByModalLayer(*field);
    if (!visible) {
        w->hide();
        return;
    }
    const QTransform toWidget = m_window.contentToWidget();
    const Rect b = field->contentBounds();
    const QRect geometry = toWidget.mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    if (w->geometry() != geometry)
        w->setGeometry(geometry);

    TextStyle style = field->font();
    style.size *= toWidget.m11() * std::abs(field->contentTransform().d);
    QFont font = m_fonts->font(style);
    if (w->font() != font)
        w->setFont(font);
    const QColor color = QColor::fromRgbF(style.color.r, style.color.g, style.color.b, style.color.a);
    const QString sheet =
        QString("color: %1; %2")
            .arg(color.name(QColor::HexArgb),
                 field->hasBackground() ? "background: white;" : "background: transparent; border: none;");
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
    w->setInputMethodHints(hintsFor(*field));

    const QString text = QString::fromStdString(field->text());
    const QString placeholder = QString::fromStdString(field->placeholder());
    if (fw.line) {
        fw.line->setEchoMode(field->isSecure() ? QLineEdit::Password : QLineEdit::Normal);
        fw.line->setReadOnly(!field->isEditable());
        if (fw.line->placeholderText() != placeholder)
            fw.line->setPlaceholderText(placeholder);
        if (fw.line->text() != text) {
            const QSignalBlocker block(fw.line);
            fw.line->setText(text);
        }
        Qt::Alignment align = Qt::AlignVCenter;
        align |= style.align == TextAlign::Center  ? Qt::AlignHCenter
                 : style.align == TextAlign::Right ? Qt::AlignRight
                                                   : Qt::AlignLeft;
        fw.line->setAlignment(align);
    } else {
        fw.box->setReadOnly(!field->isEditable());
        if (fw.box->placeholderText() != placeholder)
            fw.box->setPlaceholderText(placeholder);
        if (fw.box->toPlainText() != text) {
            const QSignalBlocker block(fw.box);
            fw.box->setPlainText(text);
            fw.box->moveCursor(QTextCursor::End);
        }
    }
    fw.shownText = field->text();
    fw.opacity->setEnabled(alpha < 1);
    fw.opacity->setOpacity(alpha);
    if (!w->isVisible()) {
        w->show();
        // A field given the focus while it was still hidden takes the keyboard once it shows.
        if (keyboardFocus() == field && !w->hasFocus())
            w->setFocus(Qt::OtherFocusReason);
    }
    w->raise();
    if (m_banner && m_banner->isVisible())
        m_banner->raise();
    if (m_activity->isVisible())
        m_activity->raise();
}

void QtNatives::focusChanged(NativeField* field)
{
    // A field's widget takes the focus once the field's Began handlers have run (focusTaken).
    if (!field)
        m_window.setFocus(Qt::OtherFocusReason);
}

void QtNatives::focusTaken(NativeField* field)
{
    if (QWidget* w = widgetFor(field)) {
        // What taking the focus changed in the field (a password's label gives way to hidden text) is on
        // the widget before the focus is announced: a screen reader speaks the typed characters of a field
        // it was told is plain text.
        updateWidget(field, *m_fields[field]);
        m_syncing = true;
        w->setFocus(Qt::OtherFocusReason);
        m_syncing = false;
    }
}

void QtNatives::alertOpened(const AlertInfo& info)
{
    const std::uint64_t id = info.id;
    auto* box = new AlertDialog(&m_window, info.title, info.message, info.buttons, info.cancelButton,
                                m_fonts->font("fonts/Roboto-Regular.ttf", 15),
                                m_fonts->font("fonts/Roboto-Medium.ttf", 15), [this, id](int index) {
                                    answerAlert(id, index);
                                    m_window.pump();
                                });
    m_alerts[id] = box;
    box->open();
}

void QtNatives::alertClosed(std::uint64_t id)
{
    // An id that is unknown or already closed is ignored.
    auto it = m_alerts.find(id);
    if (it == m_alerts.end())
        return;
    if (AlertDialog* box = it->second) {
        // Connections are cut before hiding, so nothing connected to the box hears the hide.
        // deleteLater lets a box finish its own answer callback when the closing comes from there.
        box->disconnect();
        box->hide();
        box->deleteLater();
    }
    m_alerts.erase(it);
}

void QtNatives::activityChanged(bool on)
{
    layoutOverlays();
    m_activity->setOn(on);
}

void QtNatives::activityProgressChanged()
{
    const auto& percent = activityProgress();
    m_activity->setProgress(percent ? QStringLiteral("%") + QString::number(*percent) : QString());
}

void QtNatives::noticeChanged()
{
    if (notice()) {
        // The text goes in before the layout, which measures the label by it.
        noticeLabel().setText(QString::fromStdString(*notice()));
        layoutOverlays();
        m_notice->show();
        m_notice->raise();
    } else if (m_notice) {
        m_notice->hide();
    }
}

void QtNatives::bannerChanged()
{
    if (!banner()) {
        // Only hidden, so that the next banner reuses the label and its styling.
        if (m_banner)
            m_banner->hide();
        return;
    }
    if (!m_banner) {
        m_banner = new QLabel(&m_window);
        m_banner->setObjectName("connectionBanner");
        m_banner->setAlignment(Qt::AlignCenter);
        // Clicks go through to the header beneath: the banner tells, it does not stand in the way.
        m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_banner->setFont(m_fonts->font("fonts/Roboto-Medium.ttf", 13));
        m_banner->setStyleSheet(QString("QLabel { background: rgba(51,51,51,230); color: white; padding: 4px; }"));
    }
    m_banner->setText(QString::fromStdString(*banner()));
    layoutOverlays();
    m_banner->show();
    m_banner->raise();
}

void QtNatives::webPageOpened(const WebPageInfo& page)
{
    m_web->open(
        page,
        [this](const std::string& url) {
            // Starts as false, so a navigation is refused if the guarded call ends without an
            // answer.
            bool allowed = false;
            guarded("web page", [&] { allowed = requestNavigation(url); });
            m_window.pump();
            return allowed;
        },
        [this](const std::string& message) {
            reportWebPageError(message);
            m_window.pump();
        });
    // The page is placed once it is open, by the same code that places it on later layouts.
    layoutOverlays();
}

void QtNatives::webPageClosed()
{
    m_web->close();
}

void QtNatives::layoutOverlays()
{
    m_activity->setGeometry(m_window.rect());
    if (m_banner)
        m_banner->setGeometry(0, 0, m_window.width(), m_banner->sizeHint().height());
    if (m_notice) {
        // 40 narrower than the window and at most 480: a width of 360 gives 320, 1000 gives 480. A
        // width of 120 gives 80, which the next line lifts to 100.
        const int w = std::min(m_window.width() - 40, 480);
        m_notice->setFixedWidth(std::max(100, w));
        // The width must be fixed first, because the height of wrapped text follows from it.
        m_notice->adjustSize();
        // Centred, with its lower edge 60 above the window's: a 320 by 50 notice in a 360 by 640
        // window goes to 20, 530.
        m_notice->move((m_window.width() - m_notice->width()) / 2, m_window.height() - m_notice->height() - 60);
    }
    if (const auto& page = webPage()) {
        QRectF area(page->x, page->y, page->width, page->height);
        // A page without an area of its own fills the painted part of the stage. Either way the
        // area is in content coordinates and is mapped to the window below.
        if (area.isEmpty()) {
            const Rect a = SceneRenderer::paintedArea(m_window.stage());
            area = QRectF(a.x, a.y, a.width, a.height);
        }
        m_web->place(m_window.contentToWidget().mapRect(area).toAlignedRect());
    }
}

} // namespace kv
