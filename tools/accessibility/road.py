#!/usr/bin/python3
"""The blind user's road through Kovalen: AT-SPI and the keyboard alone.

    road.py --service-log FILE [--only-tree]

Walks a student and then a teacher through the app the way a screen reader user does: Tab until the
screen reader names the wanted control, then Space or Return; text typed as keys. At every screen it
prints the number of controls, of unnamed ones, of Tab stops that land on nothing in the tree (a control
missing from it), and of actionable controls that Tab never reaches. A step that cannot be done says
why and the road goes on with the next where it can; the exit status is 1 when any step failed or any
count is not zero.
"""
import re
import sys
import time

import atspi
import pyatspi
from atspi import DOWN, ESCAPE, RETURN, SPACE, TAB, key


class Blocked(Exception):
    pass


def kind(acc):
    """A password field reads as a password once it has the focus and as its label before."""
    role = acc.getRoleName()
    return "text" if role in ("password text", "entry") else role


class Road:
    def __init__(self, app, service_log):
        self.app = app
        self.service_log = service_log
        self.faults = 0
        self.audited = set()

    # --- looking -------------------------------------------------------------------------------------

    def audit(self, label):
        """Counts what a screen reader user meets on this screen; once per label."""
        if label in self.audited:
            return
        self.audited.add(label)
        window = atspi.top_window(self.app)
        controls = [a for _, a in atspi.nodes(window) if a.getRoleName() in atspi.CONTROL_ROLES]
        unnamed = [a for a in controls if not (a.name or "").strip()]
        actionable = {(kind(a), a.name) for a in controls if atspi.has_action(a) or
                      (kind(a) == "text" and a.getState().contains(pyatspi.STATE_EDITABLE))}
        reached, missing = set(), 0
        start = atspi.focused(self.app)
        if start is not None:
            reached.add((kind(start), start.name))
        for _ in range(len(controls) + 1):
            key(TAB, 0.12)
            f = atspi.focused(self.app)
            if f is None:
                missing += 1
            else:
                reached.add((kind(f), f.name))
        unreached = actionable - reached
        bad = len(unnamed) + missing + len(unreached)
        self.faults += bad
        print("    screen %-28s %2d controls, %d unnamed, %d missing from the tree, %d out of the keyboard's reach"
              % ('"' + label + '":', len(controls), len(unnamed), missing, len(unreached)), flush=True)
        for a in unnamed:
            print("      unnamed: %s at %s" % (a.getRoleName(), extents(a)))
        for role, name in sorted(unreached):
            print('      not reached by Tab: %s "%s"' % (role, name))

    def window_name(self):
        return atspi.main_window(self.app).name

    def expect_window(self, name, timeout=20):
        if not atspi.wait_for_window(self.app, name, timeout):
            raise Blocked('the window is "%s", not "%s"' % (self.window_name(), name))
        time.sleep(0.6)  # the screen's entrance

    def read(self, role, name, timeout=10):
        end = time.time() + timeout
        while True:
            for _, acc in atspi.nodes(atspi.top_window(self.app)):
                if (role is None or acc.getRoleName() == role) and self._names(acc, name):
                    return acc
            if time.time() >= end:
                raise Blocked('nothing reads %s "%s"' % (role or "", name))
            time.sleep(0.2)

    def read_matching(self, role, pattern, timeout=10):
        end = time.time() + timeout
        while True:
            for _, acc in atspi.nodes(atspi.top_window(self.app)):
                if (role is None or acc.getRoleName() == role) and re.search(pattern, acc.name or ""):
                    return acc
            if time.time() >= end:
                raise Blocked("nothing reads /%s/" % pattern)
            time.sleep(0.2)

    # --- acting --------------------------------------------------------------------------------------

    def tab_to(self, role, name, limit=120):
        """Tab until the screen reader announces the control; regex names start with '~'."""
        lost = 0
        previous = None
        for _ in range(limit):
            f = atspi.focused(self.app)
            if f is not None and (role is None or f.getRoleName() == role) and self._names(f, name):
                return f
            # The X focus went with a closed window (Tab lands nowhere, or the ring stays put): what a
            # window manager gives back.
            stuck = f is not None and previous is not None and f == previous
            lost = lost + 1 if f is None or stuck else 0
            previous = f
            if lost == 8:
                atspi.give_window_focus()
            key(TAB, 0.12)
        raise Blocked('Tab never reaches %s "%s"' % (role or "a control", name))

    @staticmethod
    def _names(acc, name):
        return re.search(name[1:], acc.name or "") if name.startswith("~") else acc.name == name

    # A screen reader user hears where Tab landed before acting on it; the pause lets the window finish
    # moving the keyboard (a field it left gives up Qt's focus a moment after the ring has moved on).
    LISTEN = 0.4

    def press(self, role, name):
        self.tab_to(role, name)
        time.sleep(self.LISTEN)
        key(SPACE, 0.4)

    def fill(self, label, text, role=None):
        field = self.tab_to(role, label)
        if field.getRoleName() not in ("text", "password text", "entry"):
            raise Blocked('"%s" is a %s, not a text field' % (label, field.getRoleName()))
        time.sleep(self.LISTEN)
        atspi.select_all()
        atspi.type_text(text)

    def answer_alert(self, button, expect_title=None):
        alert = None
        end = time.time() + 15
        while time.time() < end and alert is None:
            top = atspi.top_window(self.app)
            if top.getRoleName() in ("alert", "dialog"):
                alert = top
            time.sleep(0.2)
        if alert is None:
            shown = ", ".join(atspi.describe(w) + ("" if w.getState().contains(pyatspi.STATE_VISIBLE) else " (hidden)")
                              for w in (self.app.getChildAtIndex(i) for i in range(self.app.childCount))
                              if w is not None)
            raise Blocked("no alert came (the application's windows: %s)" % shown)
        print('    alert "%s": %s' % (alert.name, (alert.description or "")[:100].replace("\n", " / ")), flush=True)
        if expect_title and alert.name != expect_title:
            raise Blocked('the alert is "%s", not "%s"' % (alert.name, expect_title))
        self.tab_to("push button", button)
        key(RETURN, 0.5)
        atspi.give_window_focus()

    def choose_file(self, path):
        """Qt's file dialog: the file name field has the focus; the path typed, Return."""
        end = time.time() + 15
        while time.time() < end and atspi.top_window(self.app).getRoleName() != "dialog":
            time.sleep(0.2)
        if atspi.top_window(self.app).getRoleName() != "dialog":
            raise Blocked("no file dialog came")
        # Qt's own dialog, read through AT-SPI like any: the file name set in its field, then its Open
        # button's action (what a screen reader's activate key does).
        chooser = atspi.top_window(self.app)
        time.sleep(0.5)
        name = open_button = None
        for _, acc in atspi.nodes(chooser):
            if acc.getRoleName() == "text" and name is None:
                name = acc
            if acc.getRoleName() == "push button" and acc.name in ("Aç", "Open"):
                open_button = acc
        if name is None or open_button is None:
            raise Blocked("the file dialog has no file name field or open button")
        name.queryEditableText().setTextContents(path)
        time.sleep(0.3)
        open_button.queryAction().doAction(0)
        end = time.time() + 10
        while time.time() < end and atspi.top_window(self.app).getRoleName() == "dialog":
            time.sleep(0.2)
        if atspi.top_window(self.app).getRoleName() == "dialog":
            raise Blocked("the file dialog did not take " + path)
        atspi.give_window_focus()

    def prepaid_code(self):
        with open(self.service_log, encoding="utf-8") as log:
            codes = re.findall(r"\b(\d{4}-\d{4}-\d{4}-\d{4})\b", log.read())
        if not codes:
            raise Blocked("the service printed no prepaid code")
        return codes[0]

    def sms_code(self, phone):
        with open(self.service_log, encoding="utf-8") as log:
            codes = re.findall(r"SMS " + phone + r": \D*(\d{5})", log.read())
        if not codes:
            raise Blocked("no SMS code for " + phone)
        return codes[-1]


def extents(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return "%d,%d %dx%d" % (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        return "nowhere"


def step(road, title, fn):
    print("step: " + title, flush=True)
    try:
        fn(road)
    except Blocked as why:
        road.faults += 1
        print("    BLOCKED: %s (the X focus: %s); the screen reader reads:" % (why, atspi.x_focus()), flush=True)
        for line in atspi.tree_lines(atspi.top_window(road.app)):
            print("      " + line)
        return False
    return True


# --- the student ---------------------------------------------------------------------------------------

NEW_PHONE = "5557770001"
NEW_PASSWORD = "gizli1234"


def register(road):
    road.expect_window("Giriş Yap", 60)
    road.audit("Giriş Yap")
    road.press("page tab", "KAYIT OL")
    road.expect_window("Kayıt Ol")
    road.audit("Kayıt Ol")
    road.fill("AD SOYAD", "Deniz Ak")
    road.fill("GSM NO", NEW_PHONE)
    road.fill("ŞİFRE", NEW_PASSWORD)
    road.fill("ŞİFRE TEKRAR", NEW_PASSWORD)
    road.press(None, "SINIF")
    road.read("dialog", "Sınıf Seçin")
    road.audit("Sınıf seçimi")
    road.press("list item", "9. Sınıf")
    road.read("push button", "9. Sınıf")
    road.press("check box", "~Kullanım")
    road.answer_alert("Tamam", "Kullanım Sözleşmesi")
    road.press("push button", "KAYIT OL")
    road.answer_alert("Tamam")
    road.expect_window("SMS Onayı")
    road.audit("SMS Onayı")
    road.fill("~SMS ŞİFRE", road.sms_code(NEW_PHONE))
    road.press("push button", "ONAYLA")
    road.answer_alert("Tamam", "Tebrikler")
    road.expect_window("Ana Sayfa")


def sign_out(road):
    road.expect_window("Ana Sayfa")
    road.press("push button", "Menü")
    road.press("push button", "Çıkış Yap")
    road.answer_alert("Çıkış Yap", "Uyarı")
    road.expect_window("Giriş Yap")


def ask_question(road, photo):
    road.press("push button", "Yeni Soru")
    road.expect_window("Soru Gönder")
    road.audit("Soru Gönder")
    road.press(None, "~DERS")
    road.read("dialog", "~.")
    key(TAB, 0.12)
    road.press("list item", "~.")
    road.press(None, "~FOTOĞRAF")
    road.answer_alert("Galeriden")
    road.choose_file(photo)
    road.audit("Soru Gönder, fotoğraflı")
    road.fill("~AÇIKLAMA|Açıklama|NOT", "Bu soruyu cozemedim")
    road.press("push button", "Gönder")
    road.answer_alert("Tamam")


def read_answer(road):
    road.expect_window("Ana Sayfa")
    road.press("push button", "~^Cevaplanmış Sorular")
    road.expect_window("Cevaplanmış Sorular")
    road.audit("Cevaplanmış Sorular")
    road.press("list item", "~.")
    road.expect_window("Soru Detayı")
    road.audit("Soru Detayı, SORU")
    road.press("page tab", "CEVAP")
    road.read("page tab", "CEVAP")
    road.audit("Soru Detayı, CEVAP")
    labels = [a for _, a in atspi.nodes(atspi.main_window(road.app)) if a.getRoleName() == "label"]
    if not labels:
        raise Blocked("the answer has no text")
    print('    the answer\'s note reads: "%s"' % labels[-1].name[:80])


def rate(road):
    road.press("push button", "Puanlanmadı")
    road.press("push button", "~^Puan 5")
    end = time.time() + 10
    while atspi.find(road.app, "push button", "Puanlanmadı", 0) is not None:
        if time.time() > end:
            raise Blocked("the answer is still not rated")
        time.sleep(0.2)
    print("    rated: " + atspi.describe(atspi.focused(road.app)))


def go_home(road):
    """The header's back button, until the home screen shows."""
    for _ in range(4):
        if road.window_name() == "Ana Sayfa":
            time.sleep(0.6)
            return
        before = road.window_name()
        road.press("push button", "Geri")
        # The screen behind comes back, or an alert asks first.
        end = time.time() + 5
        while (road.window_name() == before and time.time() < end and
               atspi.top_window(road.app).getRoleName() not in ("alert", "dialog")):
            time.sleep(0.1)
        if atspi.top_window(road.app).getRoleName() in ("alert", "dialog"):
            road.answer_alert("Tamam")
    road.expect_window("Ana Sayfa")


def buy_by_card(road):
    go_home(road)
    road.press("push button", "~^Kalan Kredi")
    road.expect_window("Kredi Yükle")
    road.audit("Kredi Yükle")
    road.press("list item", "~30 Kredi")
    road.expect_window("Ödeme")
    if atspi.find(road.app, "dialog", "Eksik Profil Bilgileri", 2) is not None:
        road.audit("Ödeme, eksik profil")
        road.fill("TC Kimlik No", "10000000146")
        road.press("push button", "Şehir Seç")
        road.read("dialog", "~.")
        road.audit("Şehir seçimi")
        road.press("list item", "~(?i)^adana")
        road.press("push button", "Güncelle")
        road.answer_alert("Tamam")
    road.audit("Ödeme")
    road.fill("Ad Soyad", "Deniz Ak")
    road.fill("KREDİ KARTI NUMARASI", "4111111111111111")
    road.press(None, "AY")
    road.press("list item", "~^12")
    road.press(None, "YIL")
    road.press("list item", "~^2030")
    road.fill("CVC", "123")
    road.press("check box", "~(?i)sözleşme")
    road.answer_alert("Tamam")
    road.press("push button", "Ödeme Yap")
    bank_page(road)


def bank_page(road):
    """The bank's page covers the screen in a window of its own: the keyboard must be in its form, Tab
    must walk that form and never the screen behind it, and its confirmation must lead home."""
    end = time.time() + 30
    page = None
    while page is None and time.time() < end:
        page = atspi.page_window(road.app)
        if page is None or atspi.find(road.app, "push button", "Onayla", 0, page) is None:
            page = None
            time.sleep(0.5)
    if page is None:
        raise Blocked("no bank page came to the tree")
    print('    the bank page shows: window "%s"' % page.name, flush=True)
    # The page itself holds the focus as it opens (a screen reader reads it from its title down), or
    # one of its controls; nothing behind it. The focus comes once the page has loaded.
    end = time.time() + 10
    inner = []
    while not inner and time.time() < end:
        inner = [a for _, a in atspi.nodes(page) if a.getState().contains(pyatspi.STATE_FOCUSED)]
        if not inner:
            time.sleep(0.1)
    f = atspi.focused(road.app)
    if not inner or (f is not None and not inside(f, page)):
        raise Blocked("the focus is not in the bank page's form but on %s, behind the page" % atspi.describe(f))
    print("    the focus is on " + atspi.describe(inner[-1]), flush=True)
    road.audit("Banka sayfası")
    # Round the form: every stop is the page's own, none the hidden screen's.
    for _ in range(6):
        key(TAB, 0.3)
        f = atspi.focused(road.app)
        if f is not None and not inside(f, page):
            raise Blocked("Tab left the bank page for %s, behind it" % atspi.describe(f))
    road.tab_to("push button", "Onayla")
    key(RETURN, 0.5)
    road.answer_alert("Tamam", "Tebrikler!")
    road.expect_window("Ana Sayfa", 30)
    if atspi.page_window(road.app) is not None:
        raise Blocked("the bank page is still up over the home screen")
    atspi.give_window_focus()


def inside(acc, window):
    while acc is not None:
        if acc == window:
            return True
        acc = acc.parent
    return False


def redeem_code(road):
    go_home(road)
    road.press("push button", "~^Kalan Kredi")
    road.expect_window("Kredi Yükle")
    road.press(None, "~^Kredi yükle, sorularına")
    road.expect_window("Promosyon Kodu")
    road.audit("Promosyon Kodu")
    for i, part in enumerate(road.prepaid_code().split("-")):
        road.fill("Kod, %d. dört hane" % (i + 1), part)
    road.press("check box", "~(?i)sözleşme")
    road.answer_alert("Tamam")
    road.press("push button", "Kod Kullan")
    road.answer_alert("Tamam")


def edit_profile(road):
    go_home(road)
    road.press("push button", "~^Merhaba")
    road.expect_window("Profilim")
    road.audit("Profilim")
    road.fill("~(?i)ad soyad", "Elif Yildiz Kaya")
    road.press("push button", "~(?i)kaydet|güncelle")
    road.answer_alert("Tamam")


def send_contact(road):
    go_home(road)
    road.press("push button", "Menü")
    road.press("push button", "İletişim")
    road.expect_window("İletişim")
    road.audit("İletişim")
    road.fill("E-POSTA", "elif@example.com")
    road.fill("AÇIKLAMA", "Kredim yuklenmedi")
    road.press("push button", "FORM GÖNDER")
    road.answer_alert("Tamam")


# --- the teacher ---------------------------------------------------------------------------------------

def take_and_answer(road, photo):
    road.expect_window("Ana Sayfa")
    road.press("push button", "~^Çözüm Bekleyen Sorular")
    road.expect_window("~.")
    print('    the pool: window "%s"' % road.window_name(), flush=True)
    road.audit("Çözüm Bekleyen Sorular")
    road.press("list item", "~.")
    road.expect_window("~(?i)cevapla")
    road.audit("Soru Cevapla, SORU")
    road.press("page tab", "CEVAP")
    road.answer_alert("Evet", "Uyarı!")
    road.read("page tab", "CEVAP")
    road.press(None, "~(?i)hangi konu|konu")
    road.read("dialog", "~.")
    road.audit("Ders konusu seçimi")
    key(TAB, 0.12)
    road.press("list item", "~.")
    road.press(None, "~(?i)fotoğraf|medya")
    road.answer_alert("~(?i)galeri")
    road.choose_file(photo)
    road.audit("Soru Cevapla, CEVAP, fotoğraflı")
    road.fill("~(?i)açıklama", "Cozum fotografta")
    road.press("push button", "Gönder")
    road.answer_alert("Tamam", "Tebrikler")
    road.read("list item", "~.")


def read_ranking(road):
    go_home(road)
    road.press("push button", "~^Ay'ın En İyileri")
    road.expect_window("En İyiler")
    road.audit("En İyiler")
    rows = [a for _, a in atspi.nodes(atspi.main_window(road.app)) if a.getRoleName() in ("label", "list item")]
    print('    the ranking reads: %s' % " / ".join((a.name or "")[:40] for a in rows[:6]), flush=True)


def sign_in(road, phone, password):
    road.expect_window("Giriş Yap", 60)
    road.audit("Giriş Yap")
    road.fill("TELEFON NUMARASI", phone)
    road.fill("ŞİFRE", password, "password text")
    key(RETURN, 0.5)
    road.expect_window("Ana Sayfa")
    road.audit("Ana Sayfa (" + phone + ")")


def main(argv):
    service_log = argv[argv.index("--service-log") + 1]
    photo = argv[argv.index("--photo") + 1]
    app = atspi.find_app(60)
    atspi.find(app, None, "GİRİŞ YAP", 60)
    atspi.give_window_focus()
    road = Road(app, service_log)
    print("road: a student, then a teacher, with AT-SPI and the keyboard alone", flush=True)
    steps = [
        ("register a student, class chosen", register),
        ("sign out", sign_out),
        ("sign in as the demo student", lambda r: sign_in(r, "5550000001", "ogrenci123")),
        ("ask a question with a photo", lambda r: ask_question(r, photo)),
        ("open the answered question and read the answer's note", read_answer),
        ("rate the answer", rate),
        ("buy a package by card through the bank page", buy_by_card),
        ("redeem a prepaid code", redeem_code),
        ("edit the profile name", edit_profile),
        ("send the contact form", send_contact),
        ("sign the student out", lambda r: (go_home(r), sign_out(r))),
        ("sign in as the demo teacher", lambda r: sign_in(r, "5550000002", "ogretmen123")),
        ("take a question and answer it with a photo", lambda r: take_and_answer(r, photo)),
        ("read the ranking", read_ranking),
    ]
    first = 0
    if "--from" in argv:  # for working on one part of the road: the demo student signs in, then on from there
        wanted = argv[argv.index("--from") + 1]
        first = next(i for i, (title, _) in enumerate(steps) if title.startswith(wanted))
        teacher = next(i for i, (title, _) in enumerate(steps) if title.endswith("demo teacher"))
        if first > teacher:
            step(road, "sign in as the demo teacher", lambda r: sign_in(r, "5550000002", "ogretmen123"))
        else:
            step(road, "sign in as the demo student", lambda r: sign_in(r, "5550000001", "ogrenci123"))
    last = len(steps)
    if "--until" in argv:  # and stops after the step whose title begins so
        wanted = argv[argv.index("--until") + 1]
        last = next(i for i, (title, _) in enumerate(steps) if title.startswith(wanted)) + 1
    for title, fn in steps[first:last]:
        if not step(road, title, fn) and title.startswith("register"):
            atspi.key(ESCAPE)
    atspi.print_tree(atspi.main_window(app))
    print("road: %s" % ("zero everywhere" if road.faults == 0 else "%d faults on the way" % road.faults))
    return 0 if road.faults == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
