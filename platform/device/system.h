#pragma once
// Device information, launch arguments, the opened-with-URL event and the platform's log sinks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct DeviceInfo {
    std::string platformName; // "Android", "iPhone OS", "Mac OS X", "Linux", ...
    std::string platform;     // identifier as the operating system reports it
    std::string platformVersion;
    std::string deviceId;
    std::string vendorId;
    std::string model;
    std::string name;
    std::string appVersion;
    int pixelWidth = 720, pixelHeight = 1280;
};

class System {
public:
    using UrlListener = std::function<void(const std::string& url)>;

    DeviceInfo info;
    std::optional<std::string> launchUrl;

    void setUrlListener(UrlListener l) { m_urlListener = std::move(l); }
    void openedWithUrl(const std::string& url)
    {
        if (m_urlListener)
            m_urlListener(url);
    }

    // Opens a URL outside the app (browser, phone dialer); false when nothing could open it.
    std::function<bool(const std::string& url)> openUrl;

    // The person closes the window. True closes it now; false keeps it open while the app finishes a
    // way out (a held question given back), and the app calls quit() when that is done.
    std::function<bool()> closing;
    // Closes the window for good; set by the backend (unset where there is no window to close).
    std::function<void()> quit;

private:
    UrlListener m_urlListener;
};

// Diagnostic lines. Never a password, PIN, card data or token.
class Console {
public:
    virtual ~Console() = default;
    virtual void write(const std::string& line) = 0;
    // A line of what happens all the time when all is well: kept like any other, but shown to a person
    // only when asked for everything.
    virtual void writeRoutine(const std::string& line) { write(line); }
};

} // namespace kv
