#pragma once
// The on-screen keyboard: a text prompt with done/cancel. On a desktop it is a modal prompt fed by
// typed text (Input::feedText), Backspace, Return (done) and Escape (cancel), read by
// Input::beginFrame; headless runs complete it with scriptedFinish(). One prompt is open at a time:
// opening another takes the focus from the first.

#include <memory>
#include <string>

namespace engine {

enum class TouchScreenKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    Social,
    Search,
};

class TouchScreenKeyboard : public std::enable_shared_from_this<TouchScreenKeyboard> {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    static std::shared_ptr<TouchScreenKeyboard>
    Open(const std::string& text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
         bool autocorrection = true, bool multiline = false, bool secure = false, bool alert = false,
         const std::string& placeholder = "");

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }
    Status status() const { return status_; }
    // True while the prompt is open. Setting false closes it (LostFocus); true reopens it.
    bool active() const { return status_ == Status::Visible; }
    void setActive(bool active);

    TouchScreenKeyboardType type() const { return type_; }
    bool autocorrection() const { return autocorrection_; }
    bool multiline() const { return multiline_; }
    // The window shows the text masked.
    bool secure() const { return secure_; }
    bool alert() const { return alert_; }
    const std::string& placeholder() const { return placeholder_; }

    // The open prompt, or null; the window draws it.
    static std::shared_ptr<TouchScreenKeyboard> current();
    static bool visible() { return current() != nullptr; }
    static bool isSupported() { return true; }

    // Headless runs: completes the open prompt with `text`, Done when `done`, else Canceled.
    // Returns false (with a log line) when no prompt is open.
    static bool scriptedFinish(const std::string& text, bool done);
    // Closes any open prompt (LostFocus); used when input is reset.
    static void closeAll();

    // Editing, as Input applies typed text and keys to the open prompt.
    void insertText(const std::string& utf8);
    void backspace();
    void finish(Status status);

private:
    TouchScreenKeyboard() = default; // always owned by a shared_ptr made in Open

    std::string text_;
    std::string placeholder_;
    Status status_ = Status::Visible;
    TouchScreenKeyboardType type_ = TouchScreenKeyboardType::Default;
    bool autocorrection_ = true;
    bool multiline_ = false;
    bool secure_ = false;
    bool alert_ = false;
};

} // namespace engine
