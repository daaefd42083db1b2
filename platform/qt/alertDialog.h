#pragma once
// The app's alert as a window of its own: title, message and up to four buttons in the app's font and
// colours, opened without blocking. A message that would make the window taller than 80% of the screen
// goes into a scrolling area, so the buttons stay in reach however long the text is (the terms of use).

#include <QDialog>
#include <QFont>

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QScrollArea;

namespace kv {

class AlertDialog : public QDialog {
public:
    // onButton gets the 1-based index of the pressed button. Escape or the window manager's close
    // presses cancelButton (1-based), as a phone's back key does; with 0 (every button a real choice)
    // the alert stays until one is made.
    AlertDialog(QWidget* parent, const std::string& title, const std::string& message,
                const std::vector<std::string>& buttons, int cancelButton, const QFont& textFont,
                const QFont& buttonFont, std::function<void(int)> onButton);

    // Button index (1-based, in the order given), or nullptr.
    [[nodiscard]] QPushButton* button(int index) const;
    // The message's scrolling area, or nullptr when the message fits as it is.
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }
    // The highest the window may be: 80% of the height of the screen it opens on.
    [[nodiscard]] static int heightLimit(const QWidget* parent);

protected:
    void reject() override;
    // Announced as an alert, as a message box would be: a screen reader reads its title and message.
    void showEvent(QShowEvent* e) override;

private:
    QScrollArea* m_scroll = nullptr;
    std::vector<QPushButton*> m_buttons;
    int m_cancelButton = 0;
    std::function<void(int)> m_onButton;
};

} // namespace kv
