// The tutorial recorder and the demonstration players.
//
// A training card asks the main frame (WM_TCARD, HELP_TCARD_DATA) to show
// where a command is: the player reads the demonstration script
// "Tessdemo.ini" beside the program, builds the input that reaches the
// command's tool-bar button or menu item and plays it into the program's
// main window. The same player can play the input the recorder took from the
// user into "tutor.rec" (in the user's data folder), and the sections named
// by a demonstration command file.
//
// Input is recorded and played inside the program only: the recorder watches
// the input events that reach the program's own top-level windows, the
// player posts synthetic input events to the main window's top-level window,
// each after its recorded delay. Events are kept in the 20-byte record of
// the file, with Windows message numbers and virtual-key codes.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;

// One input event: message, two parameters (screen x and y of a mouse event;
// key code and flags of a key event), time in milliseconds, window.
struct TutorEvent {
    std::uint32_t message = 0;
    std::uint32_t paramL = 0;
    std::uint32_t paramH = 0;
    std::uint32_t time = 0;
    std::uint32_t window = 0;
};
static_assert(sizeof(TutorEvent) == 20);

// A section of the demonstration script.
struct DemoSection {
    int id = 0;
    std::vector<int> menuPath;
    std::vector<int> toolPath;
    int viewToolCommand = 0;
};

class CTutorPlayer {
public:
    CTutorPlayer();
    ~CTutorPlayer();
    CTutorPlayer(const CTutorPlayer&) = delete;
    CTutorPlayer& operator=(const CTutorPlayer&) = delete;

    // A training card's data: plays the script section whose id is
    // data - 0x10000. 1 when playback started.
    int OnTrainingCardData(int data);
    // Records the input of the program's windows into the record file until
    // StopTutorRecording or Ctrl+Break. 1 when recording started.
    int StartTutorRecording();
    void StopTutorRecording();
    // Plays the record file. 1 when playback started.
    int StartTutorPlayback();
    void StopTutorPlayback();
    // Plays the sections that the command file's "ActivateCmd" lines name.
    int PlayDemoCommandFile(const char* path);

    BOOL IsRecording() const;
    BOOL IsPlaying() const;
    // The events of the current or last playback.
    const std::vector<TutorEvent>& GetEvents() const { return m_events; }
    // The sections read from the script, by name.
    const std::map<std::string, DemoSection>& GetSections() const { return m_sections; }

    // "tutor.rec" in the user's data folder, and "Tessdemo.ini" in the
    // program's folder.
    static CString RecordFilePath();
    static CString DemoScriptPath();

    // The layout of the record file.
    static constexpr int kHeaderSize = 16;
    static constexpr int kRecordSize = 20;
    // A menu path holds at most this many numbers, each at most kMaxDowns;
    // a section beyond either is not played.
    static constexpr int kMaxMenuLevels = 16;
    static constexpr int kMaxDowns = 255;
    // At most this many sections are read from a script.
    static constexpr int kMaxSections = 4096;
    // A demonstration command file adds no further sections once its events
    // reach this many.
    static constexpr std::size_t kMaxDemoEvents = 1 << 16;

    struct Impl;

private:
    int LoadTutorFile(const CString& path);
    void LoadDemoScript();
    int BuildSectionEvents(const DemoSection& section);
    int AddToolButtonEvents(const DemoSection& section);
    int AddMenuPathEvents(const DemoSection& section);
    void StartPlaying(bool demo);

    std::unique_ptr<Impl> m_impl;
    std::vector<TutorEvent> m_events;
    std::map<std::string, DemoSection> m_sections;
};

// The section names of an INI text in file order: a line ends at a run of
// LF, FF, CR and Ctrl+Z; text after the last run is not examined. Before a
// "[", a ";" or "=" ends a line's examination.
std::vector<std::string> ReadIniSectionNames(const std::string& text);
// The numbers of a menu or tool path, separated by any of ",", "|" and blank.
std::vector<int> ParseDemoPath(const std::string& text);
