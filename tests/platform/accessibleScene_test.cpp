/*
 * Checks how a stage is turned into a list for a screen reader, and how the Tab key moves over the
 * same controls. The scenes are built by hand on a test platform; accessibleNodes then gives the
 * readable nodes, and KeyboardFocus moves the focus in their order. The focus has two homes: a
 * native field holds the platform's keyboard focus, while a drawn control is remembered by
 * KeyboardFocus. That memory and the picture-name lookup are shared by the whole process, so the
 * tests that set them clear them at the end.
 */
#include "platform/access/accessibleScene.h"
#include "platform/access/keyboardFocus.h"
#include "platform/access/pictureNames.h"
#include "platform/native/nativeField.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "platform/widget/switch.h"
#include "platform/widget/tabBar.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {

using test::TestPlatform;

namespace {

// Reduces the nodes to kind and name, so one comparison checks a whole scene: its order, its names
// and anything that should not be there. State such as checked or selected is dropped here, and
// tests that need it call accessibleNodes themselves.
std::vector<std::pair<AccessibleKind, std::string>> read(const Stage& stage)
{
    std::vector<std::pair<AccessibleKind, std::string>> out;
    for (const AccessibleNode& n : accessibleNodes(stage))
        out.emplace_back(n.kind, n.name);
    return out;
}

// Hands back the new text so that a test can hide, move or name it later. The position is relative
// to the parent, which matters for the rows and cards below.
TextObject* addText(Group& parent, const std::string& text, double x, double y)
{
    auto* t = parent.add<TextObject>(text, TextStyle{});
    t->setPosition(x, y);
    return t;
}

} // namespace

// Builds one control of several kinds and reads them all at once, since the order across kinds
// matters as much as each name.
TEST(AccessibleScene, ReadsControlsByKindAndTextsInReadingOrder)
{
    TestPlatform t;
    Stage& stage = t.stage();
    // Gives the test a known visible area; what lies outside it is left out of the list.
    stage.setActualContentArea({0, 0, 720, 1280});
    // Added before its left neighbour on purpose: reading in the order of adding would put it
    // first.
    addText(stage, "sağda", 500, 100);
    addText(stage, "solda", 100, 104); // the same line: read left to right
    auto* card = stage.add<Group>();
    card->setId("krediGroup");
    // The touch listener is what makes a plain group a button. It has no name of its own, so its
    // two texts are joined from top to bottom into "Kalan Kredi 5 Kredi" and are not read again
    // separately.
    card->setOnTouch([](const TouchEvent&) { return true; });
    addText(*card, "Kalan Kredi", 100, 300);
    addText(*card, "5 Kredi", 100, 340);
    stage
        .add<ImageButton>(ImageButtonSpec{
            .defaultImage = "images/a.png", .width = 200, .height = 80, .label = "GÖNDER", .id = "gonderBtn"})
        ->setPosition(100, 500);
    // No label is given, so the node has an empty name, but it is listed all the same: a control
    // is not dropped for want of a name.
    stage
        .add<Switch>(SwitchSpec{.style = SwitchStyle::Checkbox,
                                .sheet = "images/s.png",
                                .frameWidth = 40,
                                .frameHeight = 40,
                                .initiallyOn = true,
                                .id = "kutu"})
        ->setPosition(100, 700);
    auto* list = stage.add<ScrollView>(ScrollViewSpec{.width = 720, .height = 100, .scrollHeight = 400});
    list->setPosition(0, 780);
    // A pressable tied to a scroller reads as a list item, not as a button. Its text lies at 780 +
    // 30 = 810, inside the list's window from 780 to 880; outside the window it would be clipped.
    auto* row = list->content().add<Pressable>(PressableSpec{.id = "soru-7", .scroller = list});
    addText(*row, "Matematik", 100, 30);
    // The final 2 selects the second tab, counting from 1, as the selected flags at the end
    // confirm.
    auto* tabs = stage.add<TabBar>(
        std::vector<TabSpec>{{.id = "soruBtn", .label = "SORU"}, {.id = "cevapBtn", .label = "CEVAP"}}, 720, 80, 2);
    tabs->setPosition(0, 900);

    const auto nodes = accessibleNodes(stage);
    ASSERT_EQ(read(stage), (std::vector<std::pair<AccessibleKind, std::string>>{
                               {AccessibleKind::StaticText, "solda"},
                               {AccessibleKind::StaticText, "sağda"},
                               {AccessibleKind::Button, "Kalan Kredi 5 Kredi"},
                               {AccessibleKind::Button, "GÖNDER"},
                               {AccessibleKind::CheckBox, ""},
                               {AccessibleKind::ListItem, "Matematik"},
                               {AccessibleKind::PageTab, "SORU"},
                               {AccessibleKind::PageTab, "CEVAP"},
                           }));
    // Positions in the list expected above: 4 is the checkbox, 6 and 7 are the two tabs.
    EXPECT_TRUE(nodes[4].checked);
    EXPECT_FALSE(nodes[6].selected);
    EXPECT_TRUE(nodes[7].selected);
}

// Each case hides the same text in one way and expects an empty list; the last part shows a cover
// that must not hide it.
TEST(AccessibleScene, LeavesOutWhatAPersonCannotSee)
{
    struct Case {
        const char* what;
        std::function<void(TextObject&, Stage&)> hide;
    } cases[] = {
        {"hidden", [](TextObject& text, Stage&) { text.setVisible(false); }},
        {"transparent", [](TextObject& text, Stage&) { text.setAlpha(0); }},
        {"in a hidden parent", [](TextObject& text, Stage&) { text.parent()->setVisible(false); }},
        {"clipped out",
         [](TextObject& text, Stage&) {
             // The parent shows only a 50 by 50 window and the text is moved to 300, 300, so it is
             // on the stage but cut away completely.
             text.parent()->setClip(50, 50);
             text.setPosition(300, 300);
         }},
        {"off the screen", [](TextObject& text, Stage&) { text.setPosition(-400, 200); }},
        {"under an opaque page",
         [](TextObject&, Stage& stage) {
             // Added after the text, so it is drawn above it. Full size and full opacity together
             // are what hide the text.
             auto* page = stage.add<RectShape>(720, 1280);
             page->setAnchor(0, 0);
             page->setFill(Color{1, 1, 1, 1});
         }},
        {"marked ignored", [](TextObject& text, Stage&) { text.setAccessibleRole(AccessibleRole::Ignored); }},
    };
    for (const Case& c : cases) {
        // A fresh platform for each case, so that one way of hiding cannot make the next case
        // pass.
        TestPlatform t;
        Stage& stage = t.stage();
        stage.setActualContentArea({0, 0, 720, 1280});
        auto* group = stage.add<Group>();
        TextObject* text = addText(*group, "Merhaba", 200, 200);
        // Makes sure that the text is readable first; otherwise an empty list afterwards would
        // prove nothing.
        ASSERT_EQ(accessibleNodes(stage).size(), 1u) << c.what;
        c.hide(*text, stage);
        EXPECT_TRUE(accessibleNodes(stage).empty()) << c.what;
    }
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    addText(stage, "Merhaba", 200, 200);
    auto* dimming = stage.add<RectShape>(720, 1280);
    dimming->setAnchor(0, 0);
    // The same rectangle in the same place, but at 0.45 opacity: the text still shows through, so
    // it must still be read.
    dimming->setFill(Color{0, 0, 0, 0.45});
    EXPECT_EQ(accessibleNodes(stage).size(), 1u) << "a dimming layer hides nothing";
}

TEST(AccessibleScene, NamesPicturesAndFieldsFromTheManifestAndTheirLabels)
{
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    // The bare 5 at the end is not an object like the other entries; reading must step over it and
    // still give the names before it.
    std::ofstream(t.files().path("manifest.json", BaseDir::Resource))
        << R"({"resources":[{"path":"images/geri.png","name":"Geri"},{"path":"images/sayfa.png","name":"NASIL ÇALIŞIR?"},5]})";
    PictureNames pictures(t.files());
    // The lookup holds a reference to the local pictures, so it has to be removed before this test
    // returns.
    setAccessibleNameLookup([&](const DisplayObject& obj) { return pictures.nameOf(obj); });

    // The button has no label, so its name can come only from the manifest entry for its image.
    stage
        .add<ImageButton>(
            ImageButtonSpec{.defaultImage = "images/geri.png", .width = 60, .height = 60, .id = "geriBtn"})
        ->setPosition(650, 60);
    stage.add<ImageObject>("images/sayfa.png", 600, 600)->setPosition(360, 500);
    stage.add<ImageObject>("images/cizgi.png", 600, 4)->setPosition(360, 900); // a decoration says nothing
    auto* field = stage.add<NativeField>(500, 60, false);
    field->setPosition(360, 1000);
    field->setText("5551234567");
    // The given name is used although the field already holds text; what the user typed must not
    // be read as the name of the field.
    field->setAccessibleName("TELEFON NUMARASI");

    EXPECT_EQ(read(stage), (std::vector<std::pair<AccessibleKind, std::string>>{
                               {AccessibleKind::Button, "Geri"},
                               {AccessibleKind::Picture, "NASIL ÇALIŞIR?"},
                               {AccessibleKind::Field, "TELEFON NUMARASI"},
                           }));
    // Removes the lookup while the object it refers to is still alive; left in place, it would be
    // called with a dangling reference by a later test.
    setAccessibleNameLookup({});
}

} // namespace kv

namespace kv {

// Five controls are on the stage but three can take the focus, so the walk must step over a
// read-only field and a disabled button without stopping there.
TEST(KeyboardFocus, TabWalksFieldsAndDrawnControlsInReadingOrderAndWrapsRound)
{
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    auto* phone = stage.add<NativeField>(500, 60, false);
    phone->setPosition(360, 100);
    auto* readOnly = stage.add<NativeField>(500, 60, false);
    readOnly->setPosition(360, 200);
    readOnly->setEditable(false);
    auto* send = stage.add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/a.png", .width = 200, .height = 80, .label = "GÖNDER", .id = "gonderBtn"});
    send->setPosition(360, 400);
    auto* off = stage.add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/a.png", .width = 200, .height = 80, .label = "KAPALI", .id = "kapaliBtn"});
    off->setPosition(360, 600);
    off->setEnabled(false);
    auto* box =
        stage.add<Switch>(SwitchSpec{.sheet = "images/s.png", .frameWidth = 40, .frameHeight = 40, .id = "kutu"});
    box->setPosition(360, 800);

    Natives& natives = t.natives();
    // Looks first at the platform's focus, then at the drawn one, so the walk can be compared as
    // one sequence though it crosses from fields to drawn controls and back.
    auto where = [&]() -> const DisplayObject* {
        return natives.keyboardFocus() ? natives.keyboardFocus() : KeyboardFocus::focusedIdentity();
    };
    std::vector<const DisplayObject*> forward;
    // Four moves over three stops: the fourth must be the first control again. The last argument
    // of move is false for Tab and true for Shift+Tab.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
        forward.push_back(where());
    }
    EXPECT_EQ(forward, (std::vector<const DisplayObject*>{phone, send, box, phone}))
        << "read-only and disabled are skipped";

    // The focus is cleared in both of its homes; clearing one alone would leave the walk a place
    // to go on from.
    natives.setKeyboardFocus(nullptr);
    KeyboardFocus::clear();
    phone->setPosition(360, 1000); // below the button now: still the first place Tab goes from nowhere
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    EXPECT_EQ(where(), phone);
    // The field is now the lowest control at 1000, so the step after it wraps to the button at
    // 400.
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    EXPECT_EQ(where(), send) << "after the last control the walk goes round to the top";
    phone->setPosition(360, 100);
    natives.setKeyboardFocus(phone);
    EXPECT_FALSE(KeyboardFocus::drawnFocus(stage)) << "a field's focus is the keyboard's, not the ring's";

    ASSERT_TRUE(KeyboardFocus::move(stage, natives, true));
    EXPECT_EQ(where(), box) << "Shift+Tab from the first wraps to the last";
    // Moving to a drawn control must also take the focus from the field, or typing would still go
    // to it while the ring is somewhere else.
    EXPECT_EQ(natives.keyboardFocus(), nullptr);
    ASSERT_TRUE(KeyboardFocus::drawnFocus(stage));

    // The box keeps its place as the focused control, but a ring around something invisible would
    // mislead, so none is reported.
    box->setVisible(false);
    EXPECT_FALSE(KeyboardFocus::drawnFocus(stage)) << "a control no longer shown has no ring";
    KeyboardFocus::clear();
}

} // namespace kv

namespace kv {

// A dialog over a dimmed screen: the eye still sees the screen, a screen reader reads only the dialog;
// Tab goes in when it opens, stays inside and goes back to the opener when it closes.
TEST(KeyboardFocus, ADialogTakesTheFocusHidesTheScreenAndGivesTheFocusBack)
{
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    auto* opener = stage.add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/a.png", .width = 200, .height = 80, .label = "SINIF", .id = "sinifBtn"});
    opener->setPosition(360, 200);
    auto* terms = stage.add<Group>();
    terms->setId("kutu");
    // A touch listener alone would make this group a button; the checked state set below makes it
    // read as a checkbox.
    terms->setOnTouch([](const TouchEvent&) { return true; });
    terms->add<RectShape>(40, 40);
    terms->setPosition(100, 400);
    terms->setAccessibleName("Kullanım sözleşmesini okudum, kabul ediyorum");
    terms->setAccessibleChecked(true);

    Natives& natives = t.natives();
    // Puts the focus on the opener before the dialog exists, so there is a place to give it back
    // to.
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    ASSERT_EQ(KeyboardFocus::focusedIdentity(), opener);

    auto* dialog = stage.add<Group>();
    // The role is what makes this group a dialog. The dimming layer could not hide the screen from
    // the reader, since a see-through cover hides nothing.
    dialog->setAccessibleRole(AccessibleRole::Dialog);
    dialog->setAccessibleName("Sınıf Seçin");
    auto* dim = dialog->add<RectShape>(720, 1280);
    dim->setAnchor(0, 0);
    dim->setFill(Color{0, 0, 0, 0.45});
    auto* panel = dialog->add<RectShape>(600, 400); // opaque, inside the dialog: hides nothing of it
    panel->setAnchor(0, 0);
    panel->setPosition(60, 400);
    panel->setFill(Color{1, 1, 1, 1});
    auto* first = dialog->add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/a.png", .width = 300, .height = 80, .label = "8. Sınıf", .id = "pickerItem-1"});
    first->setPosition(360, 500);
    auto* second = dialog->add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/a.png", .width = 300, .height = 80, .label = "9. Sınıf", .id = "pickerItem-2"});
    second->setPosition(360, 600);

    const auto nodes = accessibleNodes(stage);
    ASSERT_EQ(read(stage), (std::vector<std::pair<AccessibleKind, std::string>>{
                               {AccessibleKind::Dialog, "Sınıf Seçin"},
                               {AccessibleKind::Button, "8. Sınıf"},
                               {AccessibleKind::Button, "9. Sınıf"},
                           }))
        << "the screen under the dialog is not read";
    // A node inside a dialog points to that dialog, so the reader can tell which one it belongs
    // to.
    EXPECT_EQ(nodes[1].dialog, dialog);
    EXPECT_FALSE(KeyboardFocus::drawnFocus(stage)) << "no ring on the covered opener";

    // Called after the dialog has appeared and again after it has gone; these calls carry the
    // focus in and out, without a Tab.
    KeyboardFocus::followDialogs(stage, natives, false);
    EXPECT_EQ(KeyboardFocus::focusedIdentity(), first) << "the focus goes into the dialog";
    // Two buttons, two moves: to the second and round to the first. Leaving the dialog would show
    // the opener here instead.
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    EXPECT_EQ(KeyboardFocus::focusedIdentity(), first) << "Tab goes round inside the dialog";

    // Hiding is enough to count as closing; the dialog object stays on the stage.
    dialog->setVisible(false);
    KeyboardFocus::followDialogs(stage, natives, false);
    EXPECT_EQ(KeyboardFocus::focusedIdentity(), opener) << "the focus goes back to the control that opened it";
    const auto after = accessibleNodes(stage);
    // The opener and the checkbox are both readable again. The test stops here on another count,
    // because element 1 is read next.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].kind, AccessibleKind::CheckBox);
    EXPECT_TRUE(after[1].checked);
    KeyboardFocus::clear();
}

} // namespace kv

namespace kv {

// A list card drawn around its pressable (the pressable holds only the background, the texts are its
// siblings) reads as one row named by its texts; a display text standing in for a hidden field reads
// as an editable text named by the field's label, and Tab onto it opens the field.
TEST(AccessibleScene, ARowDrawnAroundItsPressableAndAFieldsStandInReadAsOneControl)
{
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    auto* list = stage.add<ScrollView>(ScrollViewSpec{.width = 720, .height = 600, .scrollHeight = 600});
    auto* card = list->content().add<Group>();
    card->setPosition(0, 100);
    // The pressable is a child of the card and a sibling of the texts, so its own children give no
    // name; the texts have to be gathered from around it.
    auto* press = card->add<Pressable>(PressableSpec{.id = "soru-3", .scroller = list});
    auto* background = press->add<RectShape>(700, 170);
    background->setAnchor(0, 0);
    addText(*card, "Matematik", 20, 20);
    addText(*card, "Cevaplandı", 340, 30);
    addText(*card, "2 gün önce", 500, 140);

    auto* field = stage.add<NativeField>(500, 60, false);
    field->setPosition(360, 900);
    field->setAccessibleName("AD SOYAD");
    auto* mirror = addText(stage, "Ayşe Yılmaz", 200, 900);
    mirror->setAccessibleRole(AccessibleRole::TextEntry);
    mirror->setAccessibleName("AD SOYAD");
    bool opened = false;
    // Acts on the end of a touch, so it also shows how Tab opens the field: opened is set nowhere
    // else, and the test sends no touch itself.
    mirror->setOnTouch([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended) {
            mirror->setVisible(false);
            t.natives().setKeyboardFocus(field);
            opened = true;
        }
        return true;
    });
    field->setVisible(false);

    const auto nodes = accessibleNodes(stage);
    ASSERT_EQ(read(stage), (std::vector<std::pair<AccessibleKind, std::string>>{
                               {AccessibleKind::ListItem, "Matematik Cevaplandı 2 gün önce"},
                               {AccessibleKind::TextEntry, "AD SOYAD"},
                           }));
    // The node points to the pressable and not to the card, because that is the object that takes
    // the press.
    EXPECT_EQ(nodes[0].object, press);
    // The label is the name and the shown text is the value, so the reader can say which field it
    // is and what it holds.
    EXPECT_EQ(nodes[1].value, "Ayşe Yılmaz");

    ASSERT_TRUE(KeyboardFocus::move(stage, t.natives(), false));
    ASSERT_TRUE(KeyboardFocus::move(stage, t.natives(), false));
    EXPECT_TRUE(opened) << "Tab onto the stand-in opens its field";
    EXPECT_EQ(t.natives().keyboardFocus(), field);
    KeyboardFocus::clear();
}

} // namespace kv

namespace kv {

// Tab past the last row showing in a list scrolls the list on: every row of a long list is reached in
// its order and is in view when it has the focus; Shift+Tab comes back up the same way.
TEST(KeyboardFocus, TabScrollsAListSoEveryRowIsReachedAndShown)
{
    TestPlatform t;
    Stage& stage = t.stage();
    stage.setActualContentArea({0, 0, 720, 1280});
    // The window is 300 high and the content 1200, so 3 of the 12 rows of 100 show at once and the
    // rest can be reached only by scrolling.
    auto* list = stage.add<ScrollView>(ScrollViewSpec{.width = 720, .height = 300, .scrollHeight = 1200});
    list->setPosition(0, 200);
    std::vector<const DisplayObject*> rows;
    for (int i = 0; i < 12; ++i) {
        auto* row = list->content().add<Pressable>(PressableSpec{.id = "sehir-" + std::to_string(i), .scroller = list});
        row->setPosition(0, 100.0 * i);
        auto* box = row->add<RectShape>(700, 100);
        box->setAnchor(0, 0);
        addText(*row, "Şehir " + std::to_string(i), 100, 50);
        rows.push_back(row);
    }
    Natives& natives = t.natives();
    // The list's window on the stage, from 200 down to 500; a focused row has to lie wholly inside
    // it.
    const Rect window{0, 200, 720, 300};
    std::vector<const DisplayObject*> reached;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
        const auto ring = KeyboardFocus::drawnFocus(stage);
        // The ring is read on the next line, so the test must stop here if there is none.
        ASSERT_TRUE(ring) << "step " << i;
        reached.push_back(ring->object);
        const Rect b = ring->object->contentBounds();
        // The half unit on both sides allows for rounding in the scroll position. Row 3 starts at
        // 200 + 300 = 500, just under the window, so the list must move at least 100 before it
        // passes.
        EXPECT_TRUE(b.y >= window.y - 0.5 && b.y + b.height <= window.y + window.height + 0.5)
            << "row " << i << " has the focus out of view";
    }
    // Twelve moves must give the twelve rows in order, which rules out a row skipped or visited
    // twice while the list scrolls.
    EXPECT_EQ(reached, rows);
    // From the last row the walk must return to row 0, which has long been scrolled out of view,
    // and not to the first row that happens to show.
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    EXPECT_EQ(KeyboardFocus::drawnFocus(stage)->object, rows[0]) << "round again from the list's own start";
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, true));
    EXPECT_EQ(KeyboardFocus::drawnFocus(stage)->object, rows[11]) << "and back round to its end";
    // The focus is on row 11 now, so the way back starts at 10 and ends at 0.
    for (int i = 10; i >= 0; --i) {
        ASSERT_TRUE(KeyboardFocus::move(stage, natives, true));
        ASSERT_TRUE(KeyboardFocus::drawnFocus(stage));
        EXPECT_EQ(KeyboardFocus::drawnFocus(stage)->object, rows[static_cast<std::size_t>(i)]);
    }
    KeyboardFocus::clear();
}

} // namespace kv
