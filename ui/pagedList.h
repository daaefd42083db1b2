#pragma once
// The paged question list under the student's and the teacher's lists: a scroll view of row cards that
// asks for the next page of 20 when the end of the rows comes near, the empty message, and the thumbnail
// queue that shows each row's picture (from the temporary directory when it is there, else downloaded).
// The screens differ in their requests and rows, not in these mechanics:
//
//     PagedListSpec setup;
//     setup.area = {x, top, width, height};
//     setup.requestPage = [this](int start) {
//         ServiceRequest::post("question/my/list", body(start)).guardedBy(life()).onAnswer(handler).send();
//     };
//     setup.makeRow = [this](Group& content, const nlohmann::json& q) { return content.add<QuestionRowCard>(...); };
//     m_list = std::make_unique<PagedList>(view, setup);
//     m_list->startListing();                   // page 0; the handler calls m_list->onPageAnswer(answer)
//
// Paging: with y the content offset (0 at the top, negative when scrolled down), h the view's height and
// b the next row position, a page is asked for when y + b - h < h - 200, more pages are expected and no
// page request is in flight. A page answer with no rows ends the paging; one with `data` empty and
// `recordsFiltered` "0" shows the empty message. The check runs at a frame, but only at the frames after
// something it reads has changed (the offset, the rows, the paging state, `mayPage`) and would ask for a
// page, and while the list moves: a list at rest costs no frame at all.
//
// Thumbnails: every added row joins the queue. A step makes three tries; try i takes the front row when
// the queue holds at least i rows; the row's `fileSmall` gives its local name by the "question/" marker;
// a file of that name in the temporary directory is shown at once, otherwise it is downloaded and shown
// on every waiting row of that name when it arrives. While the queue is not empty another step follows
// 200 ms later. A URL without the marker, a failed download or a file that is not an image leaves the
// placeholder. Pictures are drawn at their row size and decoded only while visible, so a long list costs
// what its visible rows cost.

#include "platform/core/lifeGuard.h"
#include "platform/core/scheduler.h"
#include "platform/display/group.h"
#include "ui/questionRowCard.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class ScrollView;
class TextObject;
struct ServiceAnswer;

struct ListRow {
    nlohmann::json record; // the question record as the service sent it
    QuestionRowCard* card = nullptr;
    std::string dosyaAdi; // the local thumbnail name, once a download was started
};

struct PagedListSpec {
    Rect area{};              // the scroll view's window, content coordinates
    double emptyMessageY = 0; // where "Görüntülenecek içerik bulunamadı." sits (screen coordinates)
    int pageLength = 20;
    double rowGap = 20;
    // Sends the page request starting at `start`; its handler calls onPageAnswer().
    std::function<void(int start)> requestPage{};
    // Builds one row's card into the scroll content (the list places it).
    std::function<QuestionRowCard*(Group& content, const nlohmann::json& record)> makeRow{};
    // Rows of a page answer are added only while this holds (the student list: while active; the
    // teacher list: while it is the current screen).
    std::function<bool()> mayAddRows{};
    // A thumbnail try takes a row only while this holds.
    std::function<bool()> mayTakeThumbnail{};
    // A thumbnail (cached or downloaded) is shown only while this holds; unset: always.
    std::function<bool()> mayShowThumbnail{};
    // The student list scrolls to its top over 400 ms after each row of a listing's first page.
    bool scrollToTopAfterRow = false;
    // A "404" answer leaves the request in flight (the teacher list) instead of clearing it.
    bool keepInFlightOn404 = false;
    // Every touch phase the scroll view handles itself (the pool's pull to reload).
    std::function<void(const TouchEvent&)> onScroll{};
    // The paging check asks for a page only while this holds (the teacher list: while shown); unset:
    // always. A screen whose rule turns true again calls wakePaging().
    std::function<bool()> mayPage{};
};

class PagedList {
public:
    static constexpr const char* kEmptyText = "Görüntülenecek içerik bulunamadı.";
    static constexpr double kThumbnailStepMs = 200;

    PagedList(Group& view, PagedListSpec setup);
    ~PagedList();
    PagedList(const PagedList&) = delete;
    PagedList& operator=(const PagedList&) = delete;

    // Removes every row, empties the thumbnail queue, goes back to the top and asks for page 0.
    void startListing();
    // Removes every row and resets the paging state without asking for a page.
    void clear();
    // Marks the request in flight, hides the empty message and asks for the page at start.
    void sendPage(int start);
    // The paging check itself; the list runs it at the frames that need it (see wakePaging).
    void pagingCheck();
    // Runs the paging check at the next frame, and at each frame after it while the list moves.
    void wakePaging();
    // Ends the paging checks for good (the screen is left); the rows stay as they are.
    void stopPaging();
    // The page answer: rows, paging state, empty message, scroll height, a thumbnail step.
    void onPageAnswer(const ServiceAnswer& answer);

    [[nodiscard]] int pageOffset() const { return m_pageOffset; }
    [[nodiscard]] bool morePages() const { return m_morePages; }
    [[nodiscard]] bool requestInFlight() const { return m_inFlight; }
    void setRequestInFlight(bool on)
    {
        m_inFlight = on;
        wakePaging();
    }
    void setMorePages(bool on)
    {
        m_morePages = on;
        wakePaging();
    }
    [[nodiscard]] const std::vector<std::unique_ptr<ListRow>>& rows() const { return m_rows; }
    [[nodiscard]] ScrollView& scrollView() { return *m_scroll; }
    [[nodiscard]] TextObject& emptyMessage() { return *m_empty; }
    [[nodiscard]] double nextRowPosition() const { return m_nextRowY; }
    [[nodiscard]] std::size_t thumbnailQueueSize() const { return m_queue.size(); }

    // Removes one row (the teacher's pool drops answered questions) and, over ms, moves the others up.
    void removeRow(const ListRow* row, double ms = 200);
    // The same for several rows at once, with one move of the rows that stay.
    void removeRows(const std::vector<const ListRow*>& rows, double ms = 200);

private:
    void addRow(const nlohmann::json& record);
    void onPagingFrame();
    // What the paging check would do now: ask for the next page.
    [[nodiscard]] bool wantsPage() const;
    void endPagingFrames();
    void thumbnailStep();
    void thumbnailTry();
    void scheduleStep();
    void showDownloaded(const std::string& name, const std::string& path);
    [[nodiscard]] bool may(const std::function<bool()>& rule, bool unset) const { return rule ? rule() : unset; }

    PagedListSpec m_spec;
    ScrollView* m_scroll = nullptr;
    TextObject* m_empty = nullptr;
    std::vector<std::unique_ptr<ListRow>> m_rows;
    std::deque<ListRow*> m_queue;
    std::vector<ListRow*> m_waiting; // rows whose thumbnail is downloading or shown
    double m_nextRowY = 0;
    int m_pageOffset = 0;
    bool m_morePages = true;
    bool m_inFlight = false;
    TimerHandle m_step;
    std::uint64_t m_pagingFrame = 0; // the frame listener while the check is awake
    bool m_pagingStopped = false;
    LifeGuard m_life;
};

} // namespace kv
