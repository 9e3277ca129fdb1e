/*
 * Keeps one shared slot for the open prompt and moves each keyboard through its status. Open()
 * fills a new prompt and activates it, which closes whichever prompt held the slot. Typed text
 * changes only a Visible prompt, and finish() records the outcome and frees the slot. The slot
 * holds a shared reference, so an open prompt stays alive even if its opener lets go.
 */
#include "engine/input/TouchScreenKeyboard.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
std::shared_ptr<TouchScreenKeyboard>& openPrompt() {
    static std::shared_ptr<TouchScreenKeyboard> p;
    return p;
}

// Start of the last UTF-8 character of s (s not empty).
size_t lastCharStart(const std::string& s) {
    size_t i = s.size() - 1;
    // Bytes of the form 10xxxxxx continue a character. For 61 C3 A9 the walk starts at A9, steps
    // back to C3 and returns 1, so both bytes of the last character are erased.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}
} // namespace

std::shared_ptr<TouchScreenKeyboard>
TouchScreenKeyboard::Open(const std::string& text, TouchScreenKeyboardType type, bool autocorrection,
                          bool multiline, bool secure, bool alert, const std::string& placeholder) {
    std::shared_ptr<TouchScreenKeyboard> kb(new TouchScreenKeyboard());
    kb->text_ = text;
    kb->type_ = type;
    kb->autocorrection_ = autocorrection;
    kb->multiline_ = multiline;
    kb->secure_ = secure;
    kb->alert_ = alert;
    kb->placeholder_ = placeholder;
    kb->status_ = Status::LostFocus;
    kb->setActive(true);
    return kb;
}

void TouchScreenKeyboard::setActive(bool active) {
    auto& open = openPrompt();
    if (active) {
        if (open.get() == this) return;
        // The old prompt must finish before the slot is refilled, because its finish() empties the
        // slot.
        if (open) open->finish(Status::LostFocus);
        status_ = Status::Visible;
        open = shared_from_this();
    } else if (status_ == Status::Visible) {
        finish(Status::LostFocus);
    }
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
    return openPrompt();
}

bool TouchScreenKeyboard::scriptedFinish(const std::string& text, bool done) {
    auto kb = openPrompt();
    if (!kb) {
        Log::warning("On-screen keyboard: scripted entry \"" + text + "\" but no prompt is open");
        return false;
    }
    kb->text_ = text;
    kb->finish(done ? Status::Done : Status::Canceled);
    return true;
}

void TouchScreenKeyboard::closeAll() {
    if (auto kb = openPrompt()) kb->finish(Status::LostFocus);
}

void TouchScreenKeyboard::insertText(const std::string& utf8) {
    if (status_ != Status::Visible) return;
    for (char c : utf8) {
        if ((c == '\n' || c == '\r') && !multiline_) continue;
        text_ += c;
    }
}

void TouchScreenKeyboard::backspace() {
    if (status_ != Status::Visible || text_.empty()) return;
    text_.erase(lastCharStart(text_));
}

void TouchScreenKeyboard::finish(Status status) {
    if (status == Status::Visible) {
        setActive(true);
        return;
    }
    // Set before the slot is cleared: the slot may hold the last reference, and the reset would
    // then destroy this object.
    status_ = status;
    auto& open = openPrompt();
    if (open.get() == this) open.reset();
}

} // namespace engine
