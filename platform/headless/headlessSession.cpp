#include "platform/headless/headlessSession.h"

#include "platform/core/errors.h"
#include "platform/device/consoleAnalytics.h"
#include "platform/device/recordingConsole.h"
#include "platform/display/removal.h"
#include "platform/headless/drivenPush.h"
#include "platform/headless/drivenSurface.h"
#include "platform/headless/guiApplication.h"
#include "platform/headless/headlessDevice.h"
#include "platform/headless/simulatedAudio.h"
#include "platform/headless/simulatedCamera.h"
#include "platform/headless/stageSurface.h"
#include "platform/headless/syntheticTouch.h"
#include "platform/qt/deferredNetwork.h"
#include "platform/qt/qtFonts.h"
#include "platform/qt/qtImages.h"
#include "platform/qt/qtTextMeasurer.h"
#include "platform/qt/sceneRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace kv {

struct HeadlessSession::QtParts {
    std::shared_ptr<QtFonts> fonts;
    std::unique_ptr<QtTextMeasurer> measurer;
    std::unique_ptr<SceneRenderer> renderer;
    SteppedHttp* http = nullptr; // owned by the platform
};

namespace {

std::string makeOwnedDir(const char* role, std::vector<std::string>& owned)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("kovalen-") + role + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. On failure the
    // shared temp directory is returned but not added to owned, because the destructor deletes
    // each recorded directory with its contents.
    if (!mkdtemp(pattern.data()))
        return std::filesystem::temp_directory_path().string();
    owned.push_back(pattern);
    return pattern;
}

} // namespace

HeadlessSession::HeadlessSession(const BackendOptions& options, const SurfaceFactory& makeSurface)
    : m_options(options), m_qt(std::make_unique<QtParts>())
{
    ensureGuiApplication(options);
    if (m_options.documentsDir.empty())
        m_options.documentsDir = makeOwnedDir("documents", m_ownedDirs);
    if (m_options.temporaryDir.empty())
        m_options.temporaryDir = makeOwnedDir("temp", m_ownedDirs);
    if (m_options.resourceDir.empty())
        m_options.resourceDir = KV_DEFAULT_ASSET_DIR;

    Platform& p = m_platform;
    auto console = std::make_unique<RecordingConsole>(true, options.verbose);
    m_console = console.get();
    p.console = std::move(console);
    installPlatform(&p);

    auto analytics = std::make_unique<RecordingAnalytics>();
    m_analytics = analytics.get();
    p.analytics = std::move(analytics);

    const Size area = Platform::contentAreaFor(options.screenWidth, options.screenHeight);
    p.stage = std::make_unique<Stage>(area.width, area.height);
    p.stage->setActualContentArea(letterboxedArea(area, options.screenWidth, options.screenHeight));
    p.screens = std::make_unique<ScreenManager>(*p.stage);
    p.natives = std::make_unique<Natives>();
    p.files = std::make_unique<Files>(m_options.resourceDir, m_options.documentsDir, m_options.temporaryDir);

    // The network pieces come from the same module as the window's, loaded with the first request (a run
    // that sends none never maps Qt Network); from then on a driven run talks to the service at once.
    const NetworkSetup network{eventThreadOf(p.scheduler), m_console, options.caCertificate, {}};
    auto http = std::make_unique<LazySteppedHttp>(network);
    m_qt->http = http.get();
    p.http = std::move(http);
    p.images = std::make_unique<QtImages>();

    auto camera = std::make_unique<SimulatedCamera>(*p.files);
    m_camera = camera.get();
    p.camera = std::move(camera);
    auto audio = std::make_unique<SimulatedAudio>(p.scheduler);
    m_audio = audio.get();
    p.audio = std::move(audio);
    auto push = std::make_unique<DrivenPush>([network] { return loadPush(network); });
    m_push = push.get();
    p.push = std::move(push);

    p.system.info = headlessDeviceInfo(options);
    p.system.launchUrl = options.launchUrl;
    // No browser or dialer here: the app is told the URL was opened, and nothing else happens.
    p.system.openUrl = [](const std::string&) { return true; };

    m_qt->fonts = std::make_shared<QtFonts>(m_options.resourceDir, m_console);
    m_qt->measurer = std::make_unique<QtTextMeasurer>(m_qt->fonts);
    TextMeasurer::install(m_qt->measurer.get());
    m_qt->renderer = std::make_unique<SceneRenderer>(*p.files, m_qt->fonts, m_console);
    m_qt->renderer->setDrawNativeFields(true);

    m_touch = std::make_unique<SyntheticTouch>(*p.stage, p.scheduler);
    m_surface = makeSurface ? makeSurface(*this) : std::make_unique<StageSurface>(*this);
}

HeadlessSession::~HeadlessSession()
{
    Platform& p = m_platform;
    installPlatform(&p);
    // Screens go first, while every service they may call on the way out still exists; then the
    // surface, which may take its window and natives with it.
    p.screens.reset();
    m_surface.reset();
    m_touch.reset();
    p.stage.reset();
    reapRemoved();
    p.push.reset();
    p.audio.reset();
    p.camera.reset();
    m_qt->renderer.reset();
    p.http.reset();
    p.images.reset();
    TextMeasurer::install(nullptr);
    m_qt->measurer.reset();
    m_qt->fonts.reset();
    p.natives.reset();
    p.analytics.reset();
    setUnhandledErrorListener({});
    installPlatform(nullptr);
    p.console.reset();
    p.files.reset();
    for (const auto& dir : m_ownedDirs) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

// Nothing here awaits HTTP, so a request sent by startApp stays unanswered until the first step of
// advance.
void HeadlessSession::startUp(const std::function<void()>& startApp)
{
    installPlatform(&m_platform);
    if (startApp)
        guarded("start-up", startApp);
    Scheduler& s = m_platform.scheduler;
    s.runPosted();
    s.advanceTo(s.now());
    s.runFrame();
    settle();
}

void HeadlessSession::settle()
{
    m_platform.scheduler.runPosted();
    m_surface->pump();
    m_platform.scheduler.runPosted();
    reapRemoved();
}

const std::shared_ptr<QtFonts>& HeadlessSession::fonts() const
{
    return m_qt->fonts;
}

void HeadlessSession::advance(double ms)
{
    const double start = now();
    if (!(ms > 0)) {
        step(start);
        return;
    }
    // Targets are computed from the start, not accumulated, so an hour of steps lands exactly.
    const auto steps = static_cast<long long>(std::ceil(ms / Scheduler::kFrameMs - 1e-9));
    const auto target = [&](long long k) {
        return k == steps ? start + ms : start + static_cast<double>(k) * Scheduler::kFrameMs;
    };
    for (long long k = 1; k <= steps; ++k) {
        if (isQuiet()) {
            // Nothing would happen in the frames before the next timer: go straight to the step that
            // runs it. The timer still sees its own due time, and the steps from there on are the same.
            const double due = m_platform.scheduler.nextDue();
            const long long dueStep =
                due < 0 ? steps : static_cast<long long>(std::ceil((due - start) / Scheduler::kFrameMs - 1e-9));
            k = std::clamp(dueStep, k, steps);
        }
        step(target(k));
    }
}

void HeadlessSession::advanceInRealTime(double ms)
{
    const double start = now();
    const double end = start + std::max(ms, 0.0);
    QElapsedTimer clock;
    clock.start();
    do {
        // Qt's event loop runs until the next frame is due in real time: answers, upload progress and
        // pushes arrive meanwhile, as they would between a phone's frames.
        const double due = std::min(end, now() + Scheduler::kFrameMs) - start;
        if (const auto wait = static_cast<int>(std::ceil(due - static_cast<double>(clock.elapsed()))); wait > 0) {
            QEventLoop loop;
            QTimer::singleShot(wait, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        liveStep(std::min(end, start + static_cast<double>(clock.elapsed())));
    } while (now() < end);
}

void HeadlessSession::liveStep(double target)
{
    Scheduler& s = m_platform.scheduler;
    s.runPosted();
    if (SteppedHttp* http = m_qt->http)
        http->deliverReady();
    s.advanceTo(target);
    s.runFrame();
    m_surface->pump();
    reapRemoved();
}

bool HeadlessSession::isQuiet() const
{
    const Scheduler& s = m_platform.scheduler;
    if (s.hasFrameListeners() || s.hasPosted() || m_push->hasChannel() || m_surface->runsEveryStep())
        return false;
    const SteppedHttp* http = m_qt->http;
    return !http || (http->inFlight() == 0 && http->readyCount() == 0);
}

int HeadlessSession::networkWaitMs()
{
    static const int ms = [] {
        const char* text = std::getenv("KV_HEADLESS_NETWORK_WAIT_MS");
        const int given = text ? std::atoi(text) : 0;
        return given > 0 ? given : kNetworkWaitMs;
    }();
    return ms;
}

void HeadlessSession::step(double target)
{
    Scheduler& s = m_platform.scheduler;
    s.runPosted();
    // The push channel's stream is read by Qt's event loop, which otherwise only runs while we wait
    // for HTTP answers.
    if (m_push->hasChannel())
        QCoreApplication::processEvents();
    if (SteppedHttp* http = m_qt->http; http && (http->inFlight() > 0 || http->readyCount() > 0)) {
        http->awaitInFlight(networkWaitMs());
        http->deliverReady();
    }
    s.advanceTo(target);
    s.runFrame();
    // A window's events run and its frame is painted once a step.
    m_surface->pump();
    reapRemoved();
}

std::string HeadlessSession::screenshot(const std::string& path)
{
    return m_surface->screenshot(path);
}

std::string HeadlessSession::renderFrame(const std::string& path)
{
    const int w = m_options.screenWidth, h = m_options.screenHeight;
    if (w <= 0 || h <= 0)
        return "no screen size";
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_qt->renderer->render(painter, stage(), QRectF(0, 0, w, h));
    }
    if (!image.save(QString::fromStdString(path), "PNG"))
        return "cannot write " + path;
    return {};
}

} // namespace kv
