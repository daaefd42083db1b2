#include "platform/qt/qtAccessibility.h"

#include "platform/access/accessibleScene.h"
#include "platform/access/keyboardFocus.h"
#include "platform/access/pictureNames.h"
#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace kv {

namespace {

class SceneAccessible;

// Qt's AT-SPI bridge hands a screen reader (or a magnifier, or a pointer that follows the focus) the
// rectangles of the interfaces as they are, and the screen it draws on counts device pixels. Under a
// scale factor (QT_SCALE_FACTOR, a high-density screen) Qt's own positions are device-independent, so
// the window and its drawn nodes speak in device pixels, and points asked about come back from them.
QRect onScreen(const QRect& logical, const QWidget& window)
{
    return QHighDpi::toNativePixels(logical, window.windowHandle());
}

QAccessible::Role roleOf(AccessibleKind kind)
{
    switch (kind) {
    case AccessibleKind::Button:
        return QAccessible::Button;
    case AccessibleKind::StaticText:
        return QAccessible::StaticText;
    case AccessibleKind::CheckBox:
        return QAccessible::CheckBox;
    case AccessibleKind::RadioButton:
        return QAccessible::RadioButton;
    case AccessibleKind::PageTab:
        return QAccessible::PageTab;
    case AccessibleKind::ListItem:
        return QAccessible::ListItem;
    case AccessibleKind::Picture:
        return QAccessible::Graphic;
    case AccessibleKind::Field:
        return QAccessible::EditableText;
    case AccessibleKind::Dialog:
        return QAccessible::Dialog;
    case AccessibleKind::TextEntry:
        return QAccessible::EditableText;
    }
    return QAccessible::NoRole;
}

// One drawn control or text. It keeps a copy of what the scene said at the last look, so a screen reader
// asking between two looks gets consistent answers, and it acts only through the window.
class DrawnAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DrawnAccessible(SceneAccessible& scene, AccessibleNode node) : m_scene(&scene), m_node(std::move(node)) {}

    void update(AccessibleNode node) { m_node = std::move(node); }
    void detach()
    {
        m_scene = nullptr;
        m_dialog = nullptr;
        m_children.clear();
    }
    // A drawn dialog holds the drawn nodes inside it; the rest hang from the window.
    void placeIn(DrawnAccessible* dialog) { m_dialog = dialog; }
    void setChildren(std::vector<QAccessibleInterface*> children) { m_children = std::move(children); }
    [[nodiscard]] const AccessibleNode& node() const { return m_node; }

    bool isValid() const override { return m_scene != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[static_cast<std::size_t>(index)]
                                                                         : nullptr;
    }
    int childCount() const override { return static_cast<int>(m_children.size()); }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        const auto it = std::find(m_children.begin(), m_children.end(), iface);
        return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(m_node.name);
        if (t == QAccessible::Value && m_node.kind == AccessibleKind::TextEntry && m_node.object)
            return QString::fromStdString(m_node.value);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return roleOf(m_node.kind); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = m_node.isControl();
        s.focused = isFocused();
        s.pressed = m_node.pressed;
        s.disabled = m_node.disabled;
        s.checkable = m_node.kind == AccessibleKind::CheckBox || m_node.kind == AccessibleKind::RadioButton;
        s.checked = m_node.checked;
        s.selectable = m_node.kind == AccessibleKind::PageTab;
        s.selected = m_node.selected;
        s.readOnly = !m_node.isControl() && m_node.kind != AccessibleKind::Dialog;
        s.modal = m_node.kind == AccessibleKind::Dialog;
        s.editable = m_node.kind == AccessibleKind::TextEntry;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && m_node.isControl()
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        // A disabled control still has the action interface but lists nothing to do.
        if (!m_node.isControl() || m_node.disabled)
            return {};
        return {m_node.kind == AccessibleKind::CheckBox ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] bool isFocused() const;
    SceneAccessible* m_scene;
    DrawnAccessible* m_dialog = nullptr;
    std::vector<QAccessibleInterface*> m_children;
    AccessibleNode m_node;
};

// The window: its children are the scene's nodes in reading order, native fields among them as the real
// widgets' own interfaces, then the window's other native widgets (the activity indicator, the web page).
class SceneAccessible : public QAccessibleWidget {
public:
    explicit SceneAccessible(QtWindow* window) : QAccessibleWidget(window, QAccessible::Client), m_window(window) {}
    // The drawn children point back to this object, so they have to go first.
    ~SceneAccessible() override { clear(); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const std::string& title = m_window->stage().screenTitle();
        return title.empty() ? m_window->windowTitle() : QString::fromStdString(title);
    }
    int childCount() const override
    {
        refresh();
        return static_cast<int>(m_children.size());
    }
    QAccessibleInterface* child(int index) const override
    {
        refresh();
        return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[static_cast<std::size_t>(index)]
                                                                         : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        refresh();
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i] == iface)
                return static_cast<int>(i);
        }
        return -1;
    }
    QRect rect() const override { return onScreen(QAccessibleWidget::rect(), *m_window); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        refresh();
        // Topmost first: the last of the reading order that covers the point is as good a guess as any,
        // but native widgets are always above the canvas. The point is in device pixels, as the drawn
        // nodes' rectangles are; a widget's own interface still gives Qt's.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            const QRect r = (*it)->object() ? onScreen((*it)->rect(), *m_window) : (*it)->rect();
            if (r.contains(x, y))
                return *it;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        refresh();
        for (QAccessibleInterface* c : m_children) {
            if (c->state().focused)
                return c;
            for (int i = 0; c->role() == QAccessible::Dialog && i < c->childCount(); ++i) {
                if (c->child(i)->state().focused)
                    return c->child(i);
            }
        }
        return nullptr;
    }

    [[nodiscard]] QtWindow* qtWindow() const { return m_window; }
    // Goes through Qt's lookup so that children name as parent the interface Qt has registered for
    // the window.
    [[nodiscard]] QAccessibleInterface* self() const { return QAccessible::queryAccessibleInterface(m_window); }

    // Brings the children up to the scene and announces what changed since the last look.
    void refresh(bool announce = false) const
    {
        const std::pair gen{DisplayObject::sceneGeneration(), NativeField::generation()};
        if (gen == m_generation && !aListedWidgetIsGone())
            return;
        m_generation = gen;
        const_cast<SceneAccessible*>(this)->rebuild(announce);
    }

private:
    void rebuild(bool announce);
    // A widget can go between two scene changes (a deleted line edit); its interface goes with it, so
    // the list is made again before anyone is handed a dangling child.
    [[nodiscard]] bool aListedWidgetIsGone() const
    {
        return std::any_of(m_listedWidgets.begin(), m_listedWidgets.end(),
                           [](const QPointer<QWidget>& w) { return w.isNull(); });
    }
    void clear()
    {
        for (auto& [object, drawn] : m_drawn) {
            drawn->detach();
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(drawn));
        }
        m_drawn.clear();
        m_children.clear();
        m_listedWidgets.clear();
    }

    QtWindow* m_window;
    mutable std::pair<std::uint64_t, std::uint64_t> m_generation{0, 0};
    std::map<const DisplayObject*, DrawnAccessible*> m_drawn;
    std::vector<QAccessibleInterface*> m_children;
    std::vector<QPointer<QWidget>> m_listedWidgets; // the widgets among m_children
    std::string m_lastTitle;
    // Kept for comparison only and not dereferenced, so it may outlast the object.
    const DisplayObject* m_lastFocused = nullptr;
};

QWindow* DrawnAccessible::window() const
{
    return m_scene ? m_scene->qtWindow()->windowHandle() : nullptr;
}

QAccessibleInterface* DrawnAccessible::parent() const
{
    if (m_dialog)
        return m_dialog;
    return m_scene ? m_scene->self() : nullptr;
}

QRect DrawnAccessible::rect() const
{
    if (!m_scene)
        return {};
    QtWindow* w = m_scene->qtWindow();
    const Rect& b = m_node.bounds;
    const QRect local = w->contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    return onScreen(QRect(w->mapToGlobal(local.topLeft()), local.size()), *w);
}

bool DrawnAccessible::isFocused() const
{
    return m_node.object == KeyboardFocus::focusedIdentity();
}

void DrawnAccessible::doAction(const QString& name)
{
    // Either action name is accepted for any kind, since both end in the same tap.
    if (!m_scene || m_node.disabled || (name != pressAction() && name != toggleAction()))
        return;
    // The tap lands in the middle of the bounds as last read from the scene.
    const Point c = m_node.bounds.center();
    m_scene->qtWindow()->tapContent(c.x, c.y);
}

void SceneAccessible::rebuild(bool announce)
{
    std::vector<AccessibleNode> nodes = accessibleNodes(m_window->stage());
    QtNatives* natives = m_window->natives();
    std::map<const DisplayObject*, DrawnAccessible*> kept;
    std::vector<QAccessibleInterface*> children;
    std::vector<QWidget*> listedWidgets;
    for (AccessibleNode& node : nodes) {
        if (node.kind == AccessibleKind::Field) {
            QWidget* widget = natives ? natives->widgetFor(static_cast<const NativeField*>(node.object)) : nullptr;
            // A field parked beyond the window's edge with its panel (the answer's note box behind the
            // question's tab) is neither seen nor reached: not read either.
            if (!widget || !widget->geometry().intersects(m_window->rect()))
                continue;
            if (!node.name.empty() && widget->accessibleName().isEmpty())
                widget->setAccessibleName(QString::fromStdString(node.name));
            listedWidgets.push_back(widget);
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
                children.push_back(iface);
            continue;
        }
        DrawnAccessible* drawn = nullptr;
        if (auto it = m_drawn.find(node.object); it != m_drawn.end()) {
            drawn = it->second;
            m_drawn.erase(it);
            const AccessibleNode& before = drawn->node();
            QAccessible::State changed;
            changed.checked = before.checked != node.checked;
            changed.selected = before.selected != node.selected;
            changed.pressed = before.pressed != node.pressed;
            changed.disabled = before.disabled != node.disabled;
            const bool nameChanged = before.name != node.name;
            drawn->update(std::move(node));
            if (announce && (changed.checked || changed.selected || changed.pressed || changed.disabled)) {
                QAccessibleStateChangeEvent event(drawn, changed);
                QAccessible::updateAccessibility(&event);
            }
            if (announce && nameChanged) {
                QAccessibleEvent event(drawn, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
        } else {
            drawn = new DrawnAccessible(*this, std::move(node));
            QAccessible::registerAccessibleInterface(drawn);
        }
        kept[drawn->node().object] = drawn;
        children.push_back(drawn);
    }
    // Drawn nodes inside a drawn dialog are its children, in their reading order. A field stays the
    // window's child wherever it shows: its widget's parent is the window, and a node has one parent.
    std::map<const DisplayObject*, std::vector<QAccessibleInterface*>> inDialog;
    std::erase_if(children, [&](QAccessibleInterface* c) {
        if (c->object())
            return false;
        auto* drawn = static_cast<DrawnAccessible*>(c);
        auto dialog = kept.find(drawn->node().dialog);
        drawn->placeIn(dialog == kept.end() ? nullptr : dialog->second);
        if (dialog == kept.end())
            return false;
        inDialog[dialog->first].push_back(c);
        return true;
    });
    for (auto& [object, drawn] : kept)
        drawn->setChildren(std::move(inDialog[object]));
    // A dialog (an alert) is a window of its own, a child of the application in the tree, however
    // its widget is parented: listed here too it would have two parents.
    for (QObject* o : m_window->children()) {
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget || !widget->isVisible() || widget->isWindow() || !widget->geometry().intersects(m_window->rect()) ||
            std::find(listedWidgets.begin(), listedWidgets.end(), widget) != listedWidgets.end())
            continue;
        listedWidgets.push_back(widget);
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
            children.push_back(iface);
    }
    m_listedWidgets.assign(listedWidgets.begin(), listedWidgets.end());
    for (auto& [object, gone] : m_drawn) {
        gone->detach();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(gone));
    }
    m_drawn = std::move(kept);
    const bool reordered = children != m_children;
    m_children = std::move(children);

    // The keyboard's focus ring moved to a drawn control: a screen reader says where it is.
    const DisplayObject* focused = KeyboardFocus::focusedIdentity();
    if (focused != m_lastFocused) {
        m_lastFocused = focused;
        if (auto it = m_drawn.find(focused); announce && it != m_drawn.end()) {
            QAccessibleEvent event(it->second, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }

    const std::string& title = m_window->stage().screenTitle();
    if (title != m_lastTitle) {
        m_lastTitle = title;
        if (announce) {
            QAccessibleEvent event(m_window, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (announce && reordered) {
        QAccessibleEvent event(m_window, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// Keyed by the plain QObject pointer, which is what Qt hands to the factory and what is left of a
// window when destroyed is emitted.
std::map<QObject*, QtWindow*>& windows()
{
    static std::map<QObject*, QtWindow*> registered;
    return registered;
}

// Null for an unregistered object lets Qt go on to its other factories. Qt takes over the
// interface returned.
QAccessibleInterface* sceneFactory(const QString&, QObject* object)
{
    auto& all = windows();
    if (auto it = all.find(object); it != all.end())
        return new SceneAccessible(it->second);
    return nullptr;
}

} // namespace

void installSceneAccessibility(QtWindow& window)
{
    // The static initialiser runs on the first call only, so further windows add themselves to the
    // map without another factory.
    static const bool installed = [] {
        QAccessible::installFactory(sceneFactory);
        return true;
    }();
    (void)installed;
    windows()[&window] = &window;
    // Shared because the lookup is stored as a copyable function; the names live as long as that
    // function does.
    auto pictures = std::make_shared<PictureNames>(*window.platform().files);
    setAccessibleNameLookup([pictures](const DisplayObject& obj) { return pictures->nameOf(obj); });
    // The pointer is used as a key only; by the time destroyed is emitted the QtWindow part no
    // longer exists.
    QObject::connect(&window, &QObject::destroyed,
                     [object = static_cast<QObject*>(&window)] { windows().erase(object); });
    // The guarded pointer turns null with the window. While no assistive technology is active the
    // scene is not read at all, which keeps scene changes cheap.
    window.setOnSceneChanged([w = QPointer<QtWindow>(&window)] {
        if (!w || !QAccessible::isActive())
            return;
        // The lookup makes the scene interface if there is none yet; the cast passes over an
        // interface of another type.
        if (auto* scene = dynamic_cast<SceneAccessible*>(QAccessible::queryAccessibleInterface(w.data())))
            scene->refresh(true);
    });
}

} // namespace kv
