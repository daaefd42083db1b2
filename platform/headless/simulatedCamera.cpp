/*
 * Holds at most one capture request until complete() or cancel() answers it, or a newer capture()
 * takes its place. complete() and cancel() move the callback out and clear the slot before calling
 * it, so a handler that asks for another capture does not have it wiped. A complete() that fails
 * leaves the request pending for another try.
 */
#include "platform/headless/simulatedCamera.h"

#include "platform/core/errors.h"

#include <filesystem>
#include <system_error>

namespace kv {

namespace {
void answer(Camera::Completion done, CaptureResult result)
{
    if (done)
        guarded("camera", [&] { done(result); });
}
} // namespace

void SimulatedCamera::capture(CaptureSource source, const std::string& fileName, Completion done)
{
    if (m_pending) {
        auto old = std::move(m_pending->done);
        m_pending.reset();
        answer(std::move(old), {});
    }
    m_pending = PendingCapture{source, fileName, std::move(done)};
}

std::string SimulatedCamera::complete(const std::string& sourcePath)
{
    if (!m_pending)
        return "no capture is pending";
    const std::string target = m_files.path(m_pending->fileName, BaseDir::Temporary);
    std::error_code ec;
    // With the error code, a missing path gives false instead of an exception; a directory is
    // refused too.
    if (!std::filesystem::is_regular_file(sourcePath, ec))
        return "cannot read " + sourcePath;
    std::filesystem::copy_file(sourcePath, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return "cannot write " + target + ": " + ec.message();
    auto done = std::move(m_pending->done);
    m_pending.reset();
    answer(std::move(done), {true, target});
    return {};
}

std::string SimulatedCamera::cancel()
{
    if (!m_pending)
        return "no capture is pending";
    auto done = std::move(m_pending->done);
    m_pending.reset();
    answer(std::move(done), {});
    return {};
}

} // namespace kv
