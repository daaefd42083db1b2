#pragma once
// The device back key of the picker and the password dialog: the release of "back" on an Android or
// Windows Phone device, or of "deleteBack" on any device, removes the keyboard focus and closes the
// overlay; every key event is answered as handled.

#include <cstdint>
#include <functional>

namespace kv {

class OverlayBackKey {
public:
    explicit OverlayBackKey(std::function<void()> close);
    ~OverlayBackKey(); // removes the listener
    OverlayBackKey(const OverlayBackKey&) = delete;
    OverlayBackKey& operator=(const OverlayBackKey&) = delete;

    void remove();

private:
    std::uint64_t m_id = 0;
};

} // namespace kv
