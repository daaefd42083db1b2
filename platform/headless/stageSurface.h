#pragma once
// The headless backend's surface: the driver's touches go straight to the stage's hit testing, its typing
// to the field's state, one editing event a call, and screenshots are drawn by the scene renderer.

#include "platform/headless/drivenSurface.h"

#include <set>
#include <string>

namespace kv {

class HeadlessSession;

class StageSurface : public DrivenSurface {
public:
    explicit StageSurface(HeadlessSession& session) : m_session(session) {}

    bool touch(TouchPhase phase, Point at, int finger, Pointer pointer) override;
    void focus(NativeField& field) override;
    void clear(NativeField& field) override;
    void enter(NativeField& field, const std::string& text, bool paste) override;
    void submit(NativeField& field) override;
    void blur() override;
    bool key(const std::string& name, KeyPhase phase) override;
    bool pressAlertButton(const AlertInfo& alert, int index) override;
    [[nodiscard]] std::string screenshot(const std::string& path) override;

private:
    HeadlessSession& m_session;
    std::set<std::string> m_keysTakenByAlert; // pressed while an alert was open: their release is its too
};

} // namespace kv
