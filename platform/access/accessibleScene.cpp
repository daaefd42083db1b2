/*
 * Flattens the drawn object tree of a Stage into a list of accessible nodes: what each one is, its
 * name, state and visible bounds, and the dialog it belongs to. accessibleNodes runs a
 * SceneReader, which walks the tree in drawing order and numbers objects with a running draw
 * index. It collects nodes together with the opaque rectangles and dialogs that may hide them.
 * Only after the whole walk can it drop the covered nodes, since a cover comes later in the
 * drawing than what it hides; the rest are sorted in reading order. Names come from the object
 * itself, the texts inside it, or a lookup installed through setAccessibleNameLookup.
 */
#include "platform/access/accessibleScene.h"

#include "platform/display/group.h"
#include "platform/display/readingOrder.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "platform/widget/switch.h"
#include "platform/widget/tabBar.h"

#include <algorithm>
#include <map>
#include <optional>

namespace kv {

namespace {

// The one lookup shared by the whole process. It is returned by reference so that
// setAccessibleNameLookup can replace it, and it stays empty until then, which nameOf checks
// before calling it.
AccessibleNameLookup& nameLookup()
{
    static AccessibleNameLookup lookup;
    return lookup;
}

// An explicit role wins over what nodeFor would infer from the object's type; nothing is returned
// for Inferred, which leaves the choice to the type. The switch has no default, so a compiler that
// warns about unhandled enumerators points out a new role.
std::optional<AccessibleKind> kindFromRole(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Button:
        return AccessibleKind::Button;
    case AccessibleRole::StaticText:
        return AccessibleKind::StaticText;
    case AccessibleRole::CheckBox:
        return AccessibleKind::CheckBox;
    case AccessibleRole::RadioButton:
        return AccessibleKind::RadioButton;
    case AccessibleRole::PageTab:
        return AccessibleKind::PageTab;
    case AccessibleRole::ListItem:
        return AccessibleKind::ListItem;
    case AccessibleRole::Picture:
        return AccessibleKind::Picture;
    case AccessibleRole::Dialog:
        return AccessibleKind::Dialog;
    case AccessibleRole::TextEntry:
        return AccessibleKind::TextEntry;
    case AccessibleRole::Inferred:
    case AccessibleRole::Ignored:
        break;
    }
    return std::nullopt;
}

// Good for one read() only: the walk piles up state in the members and read() moves the nodes out.
// The nodes hold plain pointers into the scene, so they are of use only while those objects live.
class SceneReader {
public:
    explicit SceneReader(const Stage& stage) : m_stage(stage) {}

    std::vector<AccessibleNode> read()
    {
        visitChildren(m_stage, nullptr);
        std::vector<AccessibleNode> shown;
        // The filter must run before the sort: isCovered finds a node's draw index by its position
        // in m_nodes, and sorting would break that match. Each node is tested before it is moved
        // away, and the test reads no other node.
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            if (!isCovered(i))
                shown.push_back(std::move(m_nodes[i]));
        }
        sortInReadingOrder(shown, [](const AccessibleNode& n) { return n.bounds; });
        return shown;
    }

private:
    void visitChildren(const Group& group, const TabBar* tabBar)
    {
        for (const auto& child : group.children())
            visit(*child, tabBar);
    }

    void visit(DisplayObject& obj, const TabBar* tabBar)
    {
        // Stopping here skips the whole subtree, so children of a hidden group are left out
        // without looking at their ancestors again.
        if (!obj.isVisible() || obj.alpha() <= 0)
            return;
        ++m_drawIndex;
        // Noted before the role is looked at, so a rectangle marked Ignored gives no node but
        // still hides what was drawn before it.
        if (obj.kind() == ObjectKind::Rect)
            noteCover(static_cast<const RectShape&>(obj));
        const AccessibleInfo& info = obj.accessible();
        if (info.role == AccessibleRole::Ignored)
            return;
        if (info.role == AccessibleRole::Dialog && obj.kind() == ObjectKind::Group) {
            visitDialog(static_cast<const Group&>(obj));
            return;
        }
        // An object that becomes a node is a leaf of the result: its children are not visited,
        // only read for its name and extent. With empty bounds it is dropped along with them. A
        // group that gives no node is searched further down.
        if (auto node = nodeFor(obj, tabBar)) {
            node->bounds = visibleExtent(obj);
            node->dialog = m_dialog;
            if (!node->bounds.isEmpty()) {
                m_nodes.push_back(std::move(*node));
                // The node takes the group's own index, then the count skips past its contents. As
                // those are never visited, a button's opaque background adds no cover.
                m_nodeDrawIndex.push_back(m_drawIndex);
                if (obj.kind() == ObjectKind::Group)
                    m_drawIndex += countInside(static_cast<const Group&>(obj));
            }
            return;
        }
        if (obj.kind() == ObjectKind::Group) {
            const auto& group = static_cast<const Group&>(obj);
            if (visitDrawnAroundRow(group))
                return;
            // The tab bar is handed to its direct children only; the next level down gets null, or
            // its own bar, so the parts of a tab are not taken for tabs.
            visitChildren(group, dynamic_cast<const TabBar*>(&obj));
        }
    }

    // A row whose pressable holds only its background, with the texts drawn beside it in the same group
    // (a question list's card): the pressable is the row, named by what a sighted user reads on it.
    bool visitDrawnAroundRow(const Group& group)
    {
        Pressable* press = nullptr;
        for (const auto& child : group.children()) {
            auto* p = dynamic_cast<Pressable*>(child.get());
            if (!p)
                continue;
            // A second pressable, an image button, or a pressable with more than rectangles in it
            // means the group is not one row, and the caller visits its children one by one. A
            // pressable with no children passes.
            if (press || dynamic_cast<ImageButton*>(p) || !onlyShapesInside(*p))
                return false;
            press = p;
        }
        if (!press || !press->isVisible() || press->alpha() <= 0 || press->accessible().role == AccessibleRole::Ignored)
            return false;
        // A further control beside the pressable would vanish from the result if the group were
        // folded into one row.
        for (const auto& child : group.children()) {
            if (child.get() != press && (holdsControls(*child) || isControlItself(*child)))
                return false;
        }
        auto node = nodeFor(*press, nullptr);
        if (!node)
            return false;
        if (node->name.empty())
            node->name = textsInside(group);
        // The texts give the row its name, but its place is that of the pressable alone. Even when
        // that is empty the group counts as handled, and its texts are not reported separately.
        node->bounds = visibleExtent(*press);
        node->dialog = m_dialog;
        if (!node->bounds.isEmpty()) {
            m_nodes.push_back(std::move(*node));
            m_nodeDrawIndex.push_back(m_drawIndex);
        }
        m_drawIndex += countInside(group);
        return true;
    }

    static bool onlyShapesInside(const Group& group)
    {
        return std::all_of(group.children().begin(), group.children().end(),
                           [](const auto& child) { return child->kind() == ObjectKind::Rect; });
    }

    // Makes the same tests on one object that holdsControls makes on descendants. A new kind of
    // control has to be added to both, or a row holding one would be folded over it.
    static bool isControlItself(const DisplayObject& c)
    {
        return dynamic_cast<const Pressable*>(&c) || dynamic_cast<const Switch*>(&c) ||
               dynamic_cast<const TabBar*>(&c) || c.kind() == ObjectKind::NativeField ||
               (!c.id().empty() && c.hasInputListener());
    }

    void visitDialog(const Group& dialog)
    {
        AccessibleNode node;
        node.object = const_cast<Group*>(&dialog);
        node.kind = AccessibleKind::Dialog;
        node.name = dialog.accessible().name;
        node.bounds = visibleExtent(dialog);
        node.dialog = m_dialog;
        if (node.bounds.isEmpty())
            return;
        // Everything drawn so far lies under the dialog, wherever it is.
        m_covers.push_back({Rect{-1e9, -1e9, 2e9, 2e9}, m_drawIndex});
        // The node has the same draw index as the cover just added, and isCovered asks for a
        // strictly greater one, so the dialog does not hide itself. Its children get higher
        // indexes and stay too.
        m_nodes.push_back(std::move(node));
        m_nodeDrawIndex.push_back(m_drawIndex);
        const std::size_t index = m_nodes.size() - 1;
        // The outer dialog is kept and put back, so nodes read after a nested dialog belong to the
        // outer one again.
        const DisplayObject* outer = m_dialog;
        m_dialog = &dialog;
        visitChildren(dialog, nullptr);
        m_dialog = outer;
        m_dialogEnds[index] = m_drawIndex; // its own panel, drawn inside it, does not hide it
    }

    // The node obj is, or nothing when obj is only a container of other things.
    std::optional<AccessibleNode> nodeFor(DisplayObject& obj, const TabBar* tabBar) const
    {
        AccessibleNode node;
        node.object = &obj;
        const AccessibleInfo& info = obj.accessible();
        std::optional<AccessibleKind> kind = kindFromRole(info.role);
        // ImageButton is tested before Pressable so that an object that is both is a button and
        // never a list row. In these branches value_or lets an explicit role keep its kind while
        // the widget still supplies the state.
        if (const auto* button = dynamic_cast<const ImageButton*>(&obj)) {
            node.pressed = button->isPressed();
            node.disabled = !button->isEnabled();
            kind = kind.value_or(AccessibleKind::Button);
        } else if (const auto* pressable = dynamic_cast<const Pressable*>(&obj)) {
            // A pressable that hands a vertical drag to its scroll view is a row of a list; a card that hands
            // over on either axis, or stands alone, acts as a button.
            node.pressed = pressable->isPressed();
            node.disabled = !pressable->isEnabled();
            const bool row = pressable->handsOverToAScrollView() && pressable->handOverAxis() == HandOverAxis::Vertical;
            kind = kind.value_or(row ? AccessibleKind::ListItem : AccessibleKind::Button);
        } else if (const auto* toggle = dynamic_cast<const Switch*>(&obj)) {
            node.checked = toggle->isOn();
            kind = kind.value_or(toggle->style() == SwitchStyle::Radio ? AccessibleKind::RadioButton
                                                                       : AccessibleKind::CheckBox);
        } else if (tabBar) {
            const auto& tabs = tabBar->children();
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                // selected() counts from 1: with selected() at 2, the child at index 1 is the
                // selected tab.
                if (tabs[i].get() == &obj)
                    node.selected = static_cast<int>(i) + 1 == tabBar->selected();
            }
            kind = kind.value_or(AccessibleKind::PageTab);
        } else if (obj.kind() == ObjectKind::NativeField) {
            kind = AccessibleKind::Field;
        } else if (obj.kind() == ObjectKind::Text) {
            kind = kind.value_or(AccessibleKind::StaticText);
        } else if (!kind && !obj.id().empty() && takesTouches(obj) && !holdsControls(obj)) {
            kind = AccessibleKind::Button;
        } else if (!kind && obj.kind() == ObjectKind::Image) {
            kind = AccessibleKind::Picture; // named by the lookup (a picture of a text), else left out
        }
        if (!kind)
            return std::nullopt;
        node.kind = *kind;
        // Set after the widget branches, so a state given explicitly on the object overrides the
        // one read from the widget.
        if (info.selected)
            node.selected = *info.selected;
        if (info.checked)
            node.checked = *info.checked;
        node.name = nameOf(obj);
        if (node.kind == AccessibleKind::TextEntry && obj.kind() == ObjectKind::Text)
            node.value = static_cast<const TextObject&>(obj).text();
        if (node.kind == AccessibleKind::Picture && node.name.empty())
            return std::nullopt; // a decoration says nothing
        if (node.kind == AccessibleKind::StaticText && node.name.empty())
            return std::nullopt;
        return node;
    }

    // What a person sees of an object: a group is where its visible children are.
    static Rect visibleExtent(const DisplayObject& obj)
    {
        if (obj.kind() != ObjectKind::Group)
            return obj.visibleBounds();
        Rect united;
        for (const auto& child : static_cast<const Group&>(obj).children()) {
            const Rect r = visibleExtent(*child);
            // An empty rectangle must not join the union, or its position would stretch the result
            // towards a place where nothing shows.
            if (r.isEmpty())
                continue;
            if (united.isEmpty()) {
                united = r;
                continue;
            }
            // The far edges are worked out before x and y change, as they need the old origin.
            // Joining (10, 20, 100 x 40) with (50, 50, 100 x 30) gives right 150 and bottom 80, so
            // the result is (10, 20, 140 x 60).
            const double right = std::max(united.x + united.width, r.x + r.width);
            const double bottom = std::max(united.y + united.height, r.y + r.height);
            united.x = std::min(united.x, r.x);
            united.y = std::min(united.y, r.y);
            united.width = right - united.x;
            united.height = bottom - united.y;
        }
        return united;
    }

    // An object takes touches itself, or through a child without an id of its own (a group named
    // "dersSecBtn" whose invisible hit area listens).
    static bool takesTouches(const DisplayObject& obj)
    {
        if (obj.hasInputListener())
            return true;
        if (obj.kind() != ObjectKind::Group)
            return false;
        for (const auto& child : static_cast<const Group&>(obj).children()) {
            if (child->id().empty() && child->hasInputListener())
                return true;
        }
        return false;
    }

    // A touchable group around other controls (a scroll view, a panel) is a container, not one button.
    static bool holdsControls(const DisplayObject& obj)
    {
        if (obj.kind() != ObjectKind::Group)
            return false;
        for (const auto& child : static_cast<const Group&>(obj).children()) {
            const DisplayObject& c = *child;
            if (dynamic_cast<const Pressable*>(&c) || dynamic_cast<const Switch*>(&c) ||
                dynamic_cast<const TabBar*>(&c) || c.kind() == ObjectKind::NativeField ||
                (!c.id().empty() && c.hasInputListener()) || holdsControls(c))
                return true;
        }
        return false;
    }

    // The first source that applies wins: the explicit name, the object's own text, a field's
    // placeholder, the texts inside a group, then the lookup. A text object returns its text even
    // when empty, so it never reaches the lookup.
    std::string nameOf(const DisplayObject& obj) const
    {
        if (!obj.accessible().name.empty())
            return obj.accessible().name;
        if (obj.kind() == ObjectKind::Text)
            return static_cast<const TextObject&>(obj).text();
        if (obj.kind() == ObjectKind::NativeField && !static_cast<const NativeField&>(obj).placeholder().empty())
            return static_cast<const NativeField&>(obj).placeholder();
        if (obj.kind() == ObjectKind::Group) {
            std::string joined = textsInside(static_cast<const Group&>(obj));
            if (!joined.empty())
                return joined;
        }
        return nameLookup() ? nameLookup()(obj) : std::string{};
    }

    // The visible texts inside a control, in reading order, as one line.
    std::string textsInside(const Group& group) const
    {
        struct Placed {
            Rect bounds;
            std::string text;
        };
        std::vector<Placed> placed;
        collectTexts(group, placed);
        sortInReadingOrder(placed, [](const Placed& p) { return p.bounds; });
        std::string joined;
        for (const Placed& p : placed) {
            if (!joined.empty())
                joined += ' ';
            joined += p.text;
        }
        return joined;
    }

    // A template because Placed is local to textsInside and cannot be named here. A nested group
    // adds its children's texts but not its own accessible name; any other object adds its
    // explicit name, or its text if it has none.
    template <class Placed>
    void collectTexts(const Group& group, std::vector<Placed>& out) const
    {
        for (const auto& child : group.children()) {
            if (!child->isVisible() || child->alpha() <= 0 || child->accessible().role == AccessibleRole::Ignored)
                continue;
            if (child->kind() == ObjectKind::Group) {
                collectTexts(static_cast<const Group&>(*child), out);
                continue;
            }
            std::string text = child->accessible().name;
            if (text.empty() && child->kind() == ObjectKind::Text)
                text = static_cast<const TextObject&>(*child).text();
            const Rect bounds = child->visibleBounds();
            if (!text.empty() && !bounds.isEmpty())
                out.push_back({bounds, std::move(text)});
        }
    }

    // An opaque rectangle drawn later hides what lies under it (a page slid over the side menu, a
    // dimming layer does not count: it is not opaque).
    void noteCover(const RectShape& rect)
    {
        const auto fill = rect.fill();
        if (!fill || fill->a < 1 || rect.effectiveAlpha() < 1)
            return;
        const Rect bounds = rect.visibleBounds();
        if (!bounds.isEmpty())
            m_covers.push_back({bounds, m_drawIndex});
    }

    [[nodiscard]] bool isCovered(std::size_t node) const
    {
        // Only the centre decides. For a node from x = 0 to 100, a cover starting at x = 60 leaves
        // it in, while one starting at 40 and spanning its middle height drops it.
        const Point centre = m_nodes[node].bounds.center();
        const auto end = m_dialogEnds.find(node);
        // A dialog is compared from its last inner object. With the dialog at index 10, its panel
        // at 11 and its contents ending at 14, the panel does not hide it, but a rectangle at 15
        // over its centre does.
        const int last = end != m_dialogEnds.end() ? end->second : m_nodeDrawIndex[node];
        for (const Cover& cover : m_covers) {
            if (cover.drawIndex > last && cover.bounds.contains(centre))
                return true;
        }
        return false;
    }

    // Counts invisible descendants too, which visit would not number. The gaps do no harm, since
    // draw indexes are only compared for order.
    static int countInside(const Group& group)
    {
        int n = 0;
        for (const auto& child : group.children()) {
            ++n;
            if (child->kind() == ObjectKind::Group)
                n += countInside(static_cast<const Group&>(*child));
        }
        return n;
    }

    struct Cover {
        Rect bounds;
        int drawIndex;
    };
    const Stage& m_stage;
    std::vector<AccessibleNode> m_nodes;
    std::vector<int> m_nodeDrawIndex;        // parallel to m_nodes
    std::map<std::size_t, int> m_dialogEnds; // a dialog node's index: the draw index of its last object
    std::vector<Cover> m_covers;
    int m_drawIndex = 0;
    const DisplayObject* m_dialog = nullptr; // the dialog being read, while its children are
};

} // namespace

// Replaces the earlier lookup; an empty one switches the fallback off, and pictures without a name
// of their own are then left out.
void setAccessibleNameLookup(AccessibleNameLookup lookup)
{
    nameLookup() = std::move(lookup);
}

std::vector<AccessibleNode> accessibleNodes(const Stage& stage)
{
    return SceneReader(stage).read();
}

} // namespace kv
