#include "ui/pagedList.h"

#include "app/imageDownload.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"

#include <algorithm>

namespace kv {

namespace {
const Color kEmptyColor = Color::rgb255(120, 122, 126);
} // namespace

PagedList::PagedList(Group& view, PagedListSpec options) : m_spec(std::move(options))
{
    ScrollViewSpec setup;
    setup.width = m_spec.area.width;
    setup.height = m_spec.area.height;
    setup.onScroll = m_spec.onScroll;
    setup.onMoved = [this] { wakePaging(); };
    m_scroll = view.add<ScrollView>(setup);
    m_scroll->setAnchor(0, 0);
    m_scroll->setPosition(m_spec.area.x, m_spec.area.y);
    m_scroll->setId("soruListesi");

    TextStyle style{"fonts/Roboto-Regular.ttf", 34, kEmptyColor, TextAlign::Center};
    m_empty = view.add<TextObject>(kEmptyText, style, m_spec.area.width - 40);
    m_empty->setId("bosListeMesaji");
    m_empty->setAnchor(0.5, 0);
    m_empty->setPosition(m_spec.area.x + m_spec.area.width / 2, m_spec.emptyMessageY);
    m_empty->setVisible(false);
}

PagedList::~PagedList()
{
    m_life.end();
    m_step.cancel();
    endPagingFrames();
}

void PagedList::clear()
{
    for (auto& row : m_rows)
        row->card->removeSelf();
    m_rows.clear();
    m_queue.clear();
    m_waiting.clear();
    m_step.cancel();
    m_nextRowY = 0;
    m_pageOffset = 0;
    m_morePages = true;
    m_scroll->setScrollHeight(0);
    m_scroll->scrollToTop();
    wakePaging();
}

void PagedList::startListing()
{
    clear();
    sendPage(0);
}

void PagedList::sendPage(int start)
{
    m_pageOffset = start;
    // Set before the request, so an answer delivered within the call can clear it again.
    m_inFlight = true;
    m_empty->setVisible(false);
    if (m_spec.requestPage)
        m_spec.requestPage(start);
}

bool PagedList::wantsPage() const
{
    const double y = m_scroll->contentOffset();
    const double h = m_spec.area.height;
    return y + m_nextRowY - h < h - 200 && m_morePages && !m_inFlight;
}

void PagedList::pagingCheck()
{
    if (wantsPage())
        sendPage(m_pageOffset + m_spec.pageLength);
}

void PagedList::wakePaging()
{
    Platform* p = installedPlatform();
    if (m_pagingFrame || m_pagingStopped || !p)
        return;
    // A list at rest whose check would ask for nothing now asks for nothing at the next frame either:
    // what could change that (the offset, the rows, the paging state, mayPage) wakes it again. The pool's
    // status check, which marks a request in flight and clears it every 3 s, costs no frame.
    if (!m_scroll->isMoving() && !(wantsPage() && may(m_spec.mayPage, true)))
        return;
    m_pagingFrame = p->scheduler.addFrameListener(m_life.whileAlive([this](double) { onPagingFrame(); }));
}

void PagedList::stopPaging()
{
    m_pagingStopped = true;
    endPagingFrames();
}

void PagedList::onPagingFrame()
{
    if (may(m_spec.mayPage, true))
        pagingCheck();
    // Until the offset, the rows or the paging state change again, the next check would find the same.
    if (!m_scroll->isMoving())
        endPagingFrames();
}

void PagedList::endPagingFrames()
{
    if (!m_pagingFrame)
        return;
    if (Platform* p = installedPlatform())
        p->scheduler.removeFrameListener(m_pagingFrame);
    m_pagingFrame = 0;
}

void PagedList::onPageAnswer(const ServiceAnswer& answer)
{
    // Whatever the answer changes (rows, the paging state), the check looks at it from the next frame.
    wakePaging();
    platform().natives->setActivityIndicator(false);
    if (answer.networkError) {
        consoleLine("question/my/list: bağlantı hatası");
        networkErrorKont();
        return;
    }
    // Neither a "404" nor an answer without a list of rows can be paged past: asking for the next page
    // of it at every frame would only repeat the same answer.
    if (answer.is404) {
        if (!m_spec.keepInFlightOn404)
            m_inFlight = false;
        m_morePages = false;
        return;
    }
    m_inFlight = false;
    const nlohmann::json* data = field(answer.record(), "data");
    if (!data || !data->is_array()) {
        consoleLine("question/my/list: okunamayan cevap");
        m_morePages = false;
        return;
    }
    if (data->empty()) {
        if (textOf(answer.record(), "recordsFiltered") == "0")
            m_empty->setVisible(true);
        m_morePages = false;
    }
    if (may(m_spec.mayAddRows, true)) {
        for (const auto& record : *data)
            if (record.is_object())
                addRow(record);
    }
    m_scroll->setScrollHeight(m_nextRowY);
    thumbnailStep();
}

void PagedList::addRow(const nlohmann::json& record)
{
    auto row = std::make_unique<ListRow>();
    row->record = record;
    row->card = m_spec.makeRow(m_scroll->content(), record);
    // A record without a card is left out and takes up no space.
    if (!row->card)
        return;
    const nlohmann::json* id = field(record, "questionID");
    row->card->setId("soru-" + (id ? idText(*id) : std::string()));
    // Centred across the list: a 600 wide card in a 640 wide area starts at x = 20.
    row->card->setPosition((m_spec.area.width - row->card->cardWidth()) / 2, m_nextRowY);
    m_nextRowY += QuestionRowCard::kRowHeight + m_spec.rowGap;
    // The pointer stays valid when m_rows grows, because the row lives on the heap and only its
    // unique_ptr moves.
    m_queue.push_back(row.get());
    m_rows.push_back(std::move(row));
    // Only a new listing goes back to the top: a later page must not take the reader away from the
    // rows they scrolled down to.
    if (m_spec.scrollToTopAfterRow && m_pageOffset == 0)
        m_scroll->scrollToTop(400);
}

void PagedList::thumbnailStep()
{
    // The queue shrinks with each try while i grows, so one or two queued rows give one try, three
    // or four give two, and five or more give three. The rest waits for the next step.
    for (std::size_t i = 1; i <= 3; ++i)
        if (m_queue.size() >= i && may(m_spec.mayTakeThumbnail, true))
            thumbnailTry();
    scheduleStep();
}

void PagedList::scheduleStep()
{
    // One step waits at a time, however many tries asked for the next.
    if (m_queue.empty() || m_step.isActive() || !may(m_spec.mayTakeThumbnail, true))
        return;
    m_step = platform().scheduler.after(kThumbnailStepMs, m_life.whileAlive([this] { thumbnailStep(); }));
}

// Needs a non-empty queue. A row whose address yields no local name leaves the queue and goes
// without a thumbnail.
void PagedList::thumbnailTry()
{
    ListRow* row = m_queue.front();
    m_queue.pop_front();
    const std::string url = textOf(row->record, "fileSmall");
    const auto name = localImageName(url, kMarkerQuestion);
    if (!name)
        return;
    auto& files = *platform().files;
    m_waiting.push_back(row);
    if (files.exists(*name, BaseDir::Temporary)) {
        if (may(m_spec.mayShowThumbnail, true))
            row->card->showThumbnail(files.path(*name, BaseDir::Temporary));
        return;
    }
    // A second row with the same picture waits for the download already on its way.
    const bool underWay = std::any_of(m_waiting.begin(), m_waiting.end(),
                                      [&](const ListRow* r) { return r != row && r->dosyaAdi == *name; });
    row->dosyaAdi = *name;
    if (underWay)
        return;
    // Captures the file name and not the row, since the row may be removed before the download
    // ends; showDownloaded() looks up the rows that wait for that name.
    downloadImage(url, kMarkerQuestion, m_life.whileAlive([this, name = *name](const std::optional<std::string>& path) {
        if (path)
            showDownloaded(name, *path);
    }));
}

void PagedList::showDownloaded(const std::string& name, const std::string& path)
{
    if (!may(m_spec.mayShowThumbnail, true))
        return;
    bool shown = false;
    for (ListRow* row : m_waiting)
        if (row->dosyaAdi == name)
            shown = row->card->showThumbnail(path) || shown;
    if (!shown) {
        // Not a picture: dropped, so a later visit fetches it again instead of trusting the cache.
        consoleLine("Küçük resim okunamadı: " + name);
        platform().files->remove(name, BaseDir::Temporary);
    }
}

void PagedList::removeRow(const ListRow* row, double ms)
{
    removeRows({row}, ms);
}

void PagedList::removeRows(const std::vector<const ListRow*>& rows, double ms)
{
    std::size_t firstRemoved = m_rows.size();
    bool removed = false;
    for (const ListRow* row : rows) {
        const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.get() == row; });
        if (it == m_rows.end())
            continue;
        firstRemoved = std::min(firstRemoved, static_cast<std::size_t>(it - m_rows.begin()));
        std::erase(m_queue, row);
        std::erase(m_waiting, row);
        (*it)->card->removeSelf();
        m_rows.erase(it);
        removed = true;
    }
    if (!removed)
        return;
    // The rows above the first removed one keep their places (and any move already under way to them).
    double y = static_cast<double>(firstRemoved) * (QuestionRowCard::kRowHeight + m_spec.rowGap);
    for (std::size_t i = firstRemoved; i < m_rows.size(); ++i) {
        TweenSpec move;
        move.y = y;
        move.time = ms;
        Tweens::to(m_rows[i]->card, move);
        y += QuestionRowCard::kRowHeight + m_spec.rowGap;
    }
    m_nextRowY = y;
    m_scroll->setScrollHeight(m_nextRowY);
    wakePaging();
}

} // namespace kv
