#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include <sys/types.h>

namespace vorn::webview
{
/** The display program run as a child process: started with posix_spawn (no fork of the host), given the
    page's root and the X window to plug into; its standard input carries commands, its standard output the
    answers, one a line. The message thread hears of answers and of the program's end through file-descriptor
    callbacks of the framework's event loop, so nothing polls.

    The child ends when its input is closed (`stop`, or this process going) or when this process dies (it
    asks the kernel for that itself). Message thread only. */
class DisplayProcess
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** One line the program answered (without its end of line). */
        virtual void displayAnswered (const juce::String& line) = 0;
        /** The program has ended; `reason` says how, for the user. */
        virtual void displayEnded (const juce::String& reason) = 0;
    };

    /** How long `stop` waits for the program to end by itself before it is killed, and then for the kill. */
    static constexpr int stopWaitMilliseconds = 1000;

    explicit DisplayProcess (Listener& listener);

    /** Stops the program (bounded, see `stop`). */
    ~DisplayProcess();

    /** Starts `program` for the page at `root` plugged into `window`; answers an empty text, or why it could
        not start (the program is then not running). */
    juce::String start (const juce::File& program, const juce::String& root, unsigned long window);

    /** Sends one command line; dropped when the program is not running. */
    void send (const juce::String& line);

    /** Closes the program's input and waits for it to end, at most `stopWaitMilliseconds`, then kills it and
        waits as long again. The listener is not told. */
    void stop();

    bool isRunning() const noexcept { return pid > 0; }
    pid_t getProcessId() const noexcept { return pid; }

    DisplayProcess (const DisplayProcess&) = delete;
    DisplayProcess& operator= (const DisplayProcess&) = delete;

private:
    void readAnswers();
    void childEnded();
    void closeDescriptors();
    juce::String reap (bool block);

    Listener& listener;
    pid_t pid = 0;
    int exitWatch = -1; // a pidfd: readable once the child has ended
    int commands = -1;  // the child's standard input
    int answers = -1;   // the child's standard output and error
    std::string pendingOutput;
    juce::String lastDiagnostic; // the last line that was not an answer (the loader's or the toolkit's)
};
} // namespace vorn::webview
