#pragma once
// The native pieces as real widgets over the canvas: QLineEdit / QTextEdit for text fields and boxes
// (placed and scaled from each field's bounds, faded with an opacity effect), alerts (AlertDialog) opened
// without blocking, a modal spinner layer for the activity indicator, a self-closing notice label and
// the web page module. The field state lives in NativeField; the widgets follow it and report what the
// user did back to it.

#include "platform/native/natives.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>

class QWidget;
class QLabel;

namespace kv {

class NativeField;
class QtFonts;
class QtWindow;
class WebPageLoader;
class ActivityLayer;
class AlertDialog;

class QtNatives : public Natives {
public:
    QtNatives(QtWindow& window, std::shared_ptr<QtFonts> fonts);
    ~QtNatives() override;

    // Creates, updates and removes the field widgets after the scene or a field changed.
    void syncFields();
    // Places the spinner layer, the notice and the web page after the window was resized.
    void layoutOverlays();

    [[nodiscard]] QWidget* widgetFor(const NativeField* field) const;
    // The dialog on screen for an open alert, or nullptr.
    [[nodiscard]] AlertDialog* alertDialog(std::uint64_t id) const;

protected:
    void alertOpened(const AlertInfo&) override;
    void alertClosed(std::uint64_t) override;
    void activityChanged(bool) override;
    void activityProgressChanged() override;
    void noticeChanged() override;
    void bannerChanged() override;
    void webPageOpened(const WebPageInfo&) override;
    void webPageClosed() override;
    void focusChanged(NativeField*) override;
    void focusTaken(NativeField*) override;

private:
    struct FieldWidget;
    void createWidget(NativeField* field);
    void updateWidget(NativeField* field, FieldWidget& fw);
    void userChangedText(NativeField* field, const std::string& newText);
    [[nodiscard]] QLabel& noticeLabel();

    QtWindow& m_window;
    std::shared_ptr<QtFonts> m_fonts;
    std::map<NativeField*, std::unique_ptr<FieldWidget>> m_fields;
    std::map<std::uint64_t, QPointer<AlertDialog>> m_alerts;
    ActivityLayer* m_activity = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_banner = nullptr;
    std::unique_ptr<WebPageLoader> m_web;
    bool m_syncing = false;
};

} // namespace kv
