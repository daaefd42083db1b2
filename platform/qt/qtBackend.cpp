#include "platform/qt/qtBackend.h"

#include "platform/core/errors.h"
#include "platform/qt/deferredNetwork.h"
#include "platform/qt/drawnPictures.h"
#include "platform/qt/mediaLoader.h"
#include "platform/qt/qtAccessibility.h"
#include "platform/qt/qtAudio.h"
#include "platform/qt/qtCamera.h"
#include "platform/qt/qtFonts.h"
#include "platform/qt/qtImages.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtTextMeasurer.h"
#include "platform/qt/qtWindow.h"
#include "platform/qt/singleInstance.h"
#include "platform/qt/windowPlacement.h"

#include "platform/device/consoleAnalytics.h"
#include "platform/device/recordingConsole.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QSysInfo>
#include <QTranslator>
#include <QUrl>

namespace kv {

void ensureQtApplication(const BackendOptions& options)
{
    if (QCoreApplication::instance())
        return;
    // No Qt::AA_ShareOpenGLContexts: it makes the application build a global OpenGL context before the
    // first frame (with a software renderer, tens of MiB of it). The web page module, the one user of
    // OpenGL, sets up what WebEngine needs when it loads (webPageModule.cpp).
    static int argc = options.argc > 0 ? options.argc : 1;
    static char fallbackName[] = "kovalen";
    static char* fallbackArgv[] = {fallbackName, nullptr};
    static char** argv = options.argc > 0 && options.argv ? options.argv : fallbackArgv;
    new QApplication(argc, argv); // lives for the process, like the event thread it stands for
}

namespace {

// Qt's own texts (a field's context menu, its undo and paste) in Turkish, like the app's. None of them
// can show before the first frame, which is when this is called. The installed asset set carries its own
// copy (translations/), so the program needs no translation package; the build tree reads Qt's.
void installQtTurkish(const std::string& resourceDir)
{
    static QTranslator qtTurkish;
    if (!qtTurkish.isEmpty())
        return;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (const QString& dir :
         {QString::fromStdString(resourceDir + "/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtTurkish.load(turkish, "qtbase", "_", dir)) {
            QCoreApplication::installTranslator(&qtTurkish);
            return;
        }
    }
}

// The window opens at the device size, shrunk to fit the desktop with the same aspect.
QSize initialWindowSize(int w, int h)
{
    QSize size(w, h);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableSize() * 0.9;
        if (size.width() > avail.width() || size.height() > avail.height())
            size = size.scaled(avail, Qt::KeepAspectRatio);
    }
    return size;
}

DeviceInfo deviceInfo(const BackendOptions& options)
{
    DeviceInfo info;
    info.platformName = options.platformName.empty() ? "Linux" : options.platformName;
    info.platform = QSysInfo::kernelType().toStdString();
    info.platformVersion = QSysInfo::kernelVersion().toStdString();
    // The machine id must never leave the machine; only a hash of it is kept, which says nothing about it.
    const QByteArray machine = QSysInfo::machineUniqueId();
    info.deviceId = machine.isEmpty()
                        ? "linux-desktop"
                        : QCryptographicHash::hash("kovalen-desktop:" + machine, QCryptographicHash::Sha256)
                              .toHex()
                              .left(32)
                              .toStdString();
    info.vendorId = info.deviceId;
    info.model = QSysInfo::prettyProductName().toStdString();
    info.name = QSysInfo::machineHostName().toStdString();
    info.appVersion = "1.0.0";
    info.pixelWidth = options.screenWidth;
    info.pixelHeight = options.screenHeight;
    return info;
}

} // namespace

std::unique_ptr<QtWindow> openAppWindow(Platform& p, std::shared_ptr<QtFonts> fonts, const BackendOptions& options)
{
    auto window = std::make_unique<QtWindow>(p, fonts, p.console.get());
    window->setWindowTitle("Kovalen");
    window->afterFirstFrame([resourceDir = options.resourceDir] { installQtTurkish(resourceDir); });
    window->afterFirstFrame([w = window.get(), icon = options.resourceDir + "/images/logo.png"] {
        // Read as the PNG it is: left to guess (or even told the format), Qt loads every image format
        // plugin to ask it about the file first.
        QImageReader reader(QString::fromStdString(icon), "png");
        reader.setAutoDetectImageFormat(false);
        w->setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
    });
    // Smaller than a quarter of a phone screen, nothing can be read or hit.
    window->setMinimumSize(270, 480);
    window->resize(initialWindowSize(options.screenWidth, options.screenHeight));
    installSceneAccessibility(*window);
    if (options.inspect)
        window->setInspecting(true);
    auto natives = std::make_unique<QtNatives>(*window, std::move(fonts));
    window->setNatives(natives.get());
    p.natives = std::move(natives);
    return window;
}

QtBackend::QtBackend(const BackendOptions& options) : m_options(options)
{
    ensureQtApplication(options);
    Platform& p = m_platform;
    p.console = std::make_unique<RecordingConsole>(true, options.verbose);
    p.analytics = std::make_unique<RecordingAnalytics>();
    p.system.info = deviceInfo(options);
    p.system.launchUrl = options.launchUrl;
    p.system.openUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };

    const Size area = Platform::contentAreaFor(options.screenWidth, options.screenHeight);
    p.stage = std::make_unique<Stage>(area.width, area.height);
    // What the device shows in content units: the area plus the letterbox margins of its aspect.
    const double s = std::min(options.screenWidth / area.width, options.screenHeight / area.height);
    const double visibleW = options.screenWidth / s, visibleH = options.screenHeight / s;
    p.stage->setActualContentArea({(area.width - visibleW) / 2, (area.height - visibleH) / 2, visibleW, visibleH});
    p.screens = std::make_unique<ScreenManager>(*p.stage);
    p.files = std::make_unique<Files>(options.resourceDir, options.documentsDir, options.temporaryDir);

    m_fonts = std::make_shared<QtFonts>(options.resourceDir, p.console.get());
    m_measurer = std::make_unique<QtTextMeasurer>(m_fonts);
    TextMeasurer::install(m_measurer.get());

    m_window = openAppWindow(p, m_fonts, options);
    QtWindow* window = m_window.get();
    p.system.quit = [window] { window->closeNow(); };
    if (!options.cacheDir.empty()) {
        // The next start reads the splash as this one drew it; written once the frame is on the screen.
        ImageCache& images = m_window->renderer().imageCache();
        images.useStartPictures(std::make_shared<DrawnPictures>(QString::fromStdString(options.cacheDir + "/drawn")));
        m_window->afterFirstFrame([&images] { images.saveStartPictures(); });
    }
    auto wake = [window] {
        window->syncClock();
        window->requestPump();
    };
    // The network module loads once the first frame is on the screen; what the app sends before that
    // is kept and handed over then.
    NetworkSetup network{eventThreadOf(p.scheduler), p.console.get(), options.caCertificate, wake};
    auto http = std::make_unique<DeferredHttp>(network.thread);
    auto push = std::make_unique<DeferredPush>();
    m_window->afterFirstFrame([network = std::move(network), http = http.get(), push = push.get()] {
        loadNetworkModule(network, *http, *push);
    });
    p.http = std::move(http);
    p.push = std::move(push);
    p.images = std::make_unique<QtImages>();
    auto media = std::make_shared<MediaLoader>();
    p.camera = std::make_unique<QtCamera>(p.scheduler, media, options.temporaryDir, window, wake);
    p.audio = std::make_unique<QtAudio>(p.scheduler, *p.natives, media, wake);
}

QtBackend::~QtBackend()
{
    // Screens and their objects go first, while the services they may call on the way out still exist.
    m_platform.screens.reset();
    m_platform.stage->removeAll();
    m_placement.reset(); // the place of the window as it closes
    m_platform.system.quit = nullptr;
    if (m_window)
        m_window->setNatives(nullptr);
    m_platform.natives.reset();
    m_window.reset();
    if (TextMeasurer::instance() == m_measurer.get())
        TextMeasurer::install(nullptr);
    if (installedPlatform() == &m_platform)
        installPlatform(nullptr);
}

void QtBackend::start(const std::function<void()>& startApp)
{
    installPlatform(&m_platform);
    if (m_options.singleInstance) {
        m_instance = std::make_unique<InstanceListener>([this](const std::string& link) {
            // A later start: its window is this one. The link goes to the app as an opened-with-URL event.
            m_window->showNormal();
            m_window->raise();
            m_window->activateWindow();
            if (!link.empty())
                guarded("url", [&] { m_platform.system.openedWithUrl(link); });
            m_window->pump();
        });
    }
    if (!m_options.stateDir.empty()) {
        m_placement =
            std::make_unique<WindowPlacement>(*m_window, QString::fromStdString(m_options.stateDir + "/window"));
        m_placement->restore();
    }
    m_window->show();
    m_window->setFocus(Qt::OtherFocusReason);
    if (startApp)
        guarded("start", startApp);
    m_window->pump();
}

int QtBackend::run(const std::function<void()>& startApp)
{
    start(startApp);
    return QApplication::exec();
}

} // namespace kv
