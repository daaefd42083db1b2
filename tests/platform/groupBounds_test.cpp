// A group keeps its children's boxes between frames: every change below it must reach the bounds the
// groups above report, and the rows a window meets must be found without looking at the others.
#include "testPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace kv {

using test::TestPlatform;

namespace {

void expectRect(const Rect& got, const Rect& want, const char* what)
{
    EXPECT_DOUBLE_EQ(got.x, want.x) << what;
    EXPECT_DOUBLE_EQ(got.y, want.y) << what;
    EXPECT_DOUBLE_EQ(got.width, want.width) << what;
    EXPECT_DOUBLE_EQ(got.height, want.height) << what;
}

template <class T>
T* topLeft(T* obj, double x, double y)
{
    obj->setAnchor(0, 0);
    obj->setPosition(x, y);
    return obj;
}

// outer > row at (0, 100) > { inner > { dot 10 x 10 at (0, 0), box 50 x 20 at (10, 0) }; label "abcd" at
// (0, 30) }. A group's box is the size of its children's union, from its own 0,0. Without a font engine a
// text is 0.55 of its size wide per character and 1.2 of it high: "abcd" at 20 is 44 x 24.
struct Scene {
    Group outer;
    Group* row = topLeft(outer.add<Group>(), 0, 100);
    Group* inner = row->add<Group>();
    RectShape* dot = topLeft(inner->add<RectShape>(10, 10), 0, 0);
    RectShape* box = topLeft(inner->add<RectShape>(50, 20), 10, 0);
    TextObject* label = topLeft(row->add<TextObject>("abcd", TextStyle{.size = 20}), 0, 30);
};

} // namespace

TEST(GroupBounds, FollowEveryChangeBelow)
{
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        Rect outer; // outer.childrenBounds() after the change
        Rect row;   // row->childrenBounds() after it
    } cases[] = {
        {"nothing", [](Scene&) {}, {0, 100, 60, 54}, {0, 0, 60, 54}},
        {"a leaf two groups down moves", [](Scene& s) { s.box->setX(100); }, {0, 100, 150, 54}, {0, 0, 150, 54}},
        {"a leaf grows", [](Scene& s) { s.box->setSize(50, 80); }, {0, 100, 60, 80}, {0, 0, 60, 80}},
        {"a leaf is scaled", [](Scene& s) { s.box->setScale(2); }, {0, 100, 110, 54}, {0, 0, 110, 54}},
        {"a group between is moved",
         [](Scene& s) { s.inner->setPosition(0, -40); },
         {0, 100, 60, 94},
         {0, -40, 60, 94}},
        {"a text changes", [](Scene& s) { s.label->setText("abcdefgh"); }, {0, 100, 88, 54}, {0, 0, 88, 54}},
        {"a text's size changes", [](Scene& s) { s.label->setFontSize(40); }, {0, 100, 88, 78}, {0, 0, 88, 78}},
        {"a child is added",
         [](Scene& s) { topLeft(s.inner->add<RectShape>(10, 10), 0, 200); },
         {0, 100, 60, 210},
         {0, 0, 60, 210}},
        {"a child is removed", [](Scene& s) { s.inner->removeSelf(); }, {0, 100, 44, 24}, {0, 30, 44, 24}},
        {"all children go", [](Scene& s) { s.inner->removeAll(); }, {0, 100, 44, 54}, {0, 0, 44, 54}},
        {"the children are offset",
         [](Scene& s) { s.row->setChildOffset(0, -10); },
         {0, 100, 60, 54},
         {0, -10, 60, 54}},
        {"the row is turned a quarter", [](Scene& s) { s.row->setRotation(90); }, {-54, 100, 54, 60}, {0, 0, 60, 54}},
        {"the row clips", [](Scene& s) { s.row->setClip(30, 30); }, {0, 100, 30, 30}, {0, 0, 60, 54}},
        {"a leaf moves inside a clipping row",
         [](Scene& s) {
             s.row->setClip(30, 30);
             (void)s.outer.childrenBounds();
             s.box->setX(100);
         },
         {0, 100, 30, 30},
         {0, 0, 150, 54}},
        {"the clip goes again",
         [](Scene& s) {
             s.row->setClip(30, 30);
             (void)s.outer.childrenBounds();
             s.box->setX(100);
             s.row->clearClip();
         },
         {0, 100, 150, 54},
         {0, 0, 150, 54}},
    };
    TestPlatform t; // removed objects are reaped on its scheduler
    for (const auto& c : cases) {
        Scene s;
        (void)s.outer.childrenBounds(); // measured (and kept) before the change
        c.change(s);
        expectRect(s.outer.childrenBounds(), c.outer, c.what);
        expectRect(s.row->childrenBounds(), c.row, c.what);
    }
}

// A sprite whose frames differ in size changes its box as it plays, with no setter called.
TEST(GroupBounds, FollowASpriteWhoseFramesDifferInSize)
{
    TestPlatform t;
    auto& group = *t.stage().add<Group>();
    auto* sprite =
        group.add<SpriteObject>("images/sheet.png", std::vector<Rect>{{0, 0, 10, 10}, {10, 0, 30, 30}},
                                std::vector<SpriteSequence>{{.name = "grow", .start = 1, .count = 2, .time = 200}});
    sprite->setAnchor(0, 0);
    sprite->play();
    expectRect(group.childrenBounds(), {0, 0, 10, 10}, "first frame");
    t.advance(150);
    expectRect(group.childrenBounds(), {0, 0, 30, 30}, "second frame");
}

TEST(GroupBounds, TheRowsAWindowMeets)
{
    // A hundred rows 10 high, each at 10 * i, scrolled down by 500.
    Group list;
    for (int i = 0; i < 100; ++i)
        topLeft(list.add<RectShape>(100, 10), 0, 10.0 * i);
    list.setChildOffset(0, -500);
    using Range = std::pair<std::size_t, std::size_t>;
    struct Case {
        const char* what;
        Rect window; // in the list's coordinates, after the offset
        Range rows;
    } cases[] = {
        {"three rows", {0, 0, 100, 30}, {50, 53}},
        {"a window cutting rows", {0, 5, 100, 10}, {50, 52}},
        {"a row only touched at its edges is left out", {0, 10, 100, 10}, {51, 52}},
        {"above every row", {0, -600, 100, 50}, {0, 0}},
        {"below every row", {0, 600, 100, 50}, {100, 100}},
        {"all of them", {0, -500, 100, 1000}, {0, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.childrenMeeting(c.window), c.rows) << c.what;

    // A row that grows past the next ones keeps them in: what ends below the window's top counts.
    list.child(10)->setSize(100, 400);
    EXPECT_EQ(list.childrenMeeting({0, -200, 100, 10}), Range(10, 31));

    // Rows out of order (one put back at the top) are all looked at.
    topLeft(list.add<RectShape>(100, 10), 0, 0);
    EXPECT_EQ(list.childrenMeeting({0, 0, 100, 30}), Range(0, 101));
}

} // namespace kv
