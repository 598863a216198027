// Closing a window asks its page first, as a browser does before a tab goes: the page's
// leave handler may ask the user to stay. The window closes once the page agrees; a page
// that never answers does not keep it open. This is the order of events, kept apart from how
// a backend asks its engine (on Linux the engine's "try close" and its close signal).
#pragma once

namespace orbelwick {

// How long a page may take to answer a close request before the window closes without it.
// The user's own time with the leave prompt does not count.
inline constexpr unsigned page_close_answer_limit_ms = 3000;

class CloseRequest {
public:
    enum class Step {
        // Ask the page whether it may go (and start the time limit).
        AskPage,
        // Close the window now.
        CloseNow,
        Nothing,
    };

    // The user (or the program) asks to close the window. A request while one is under way
    // adds nothing.
    Step requested();

    // The page's leave prompt is on screen. Only counts while a request is under way (a
    // prompt for a link the user followed is not about closing).
    void prompt_shown();

    // The user answered the leave prompt: to stay ends the request; to leave waits for the
    // page once more.
    void prompt_answered(bool leave);

    // The engine says the page may go. Closes the window only for a request under way: a
    // page that closes itself uninvited is not obeyed here.
    Step page_agreed();

    // The time limit ran out while the page had not answered.
    Step answer_overdue();

    // Whether the time limit should be running.
    bool waiting_for_page() const { return m_state == State::WaitingForPage; }
    // Whether the user is looking at the leave prompt of this request.
    bool prompt_on_screen() const { return m_state == State::PromptShown; }

private:
    enum class State {
        Idle,
        WaitingForPage,
        PromptShown,
        Closed,
    };

    State m_state { State::Idle };
};

}
