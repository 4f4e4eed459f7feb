// Counts the times a file is replaced by a rename in its folder, as inotify
// reports them: each atomic rewrite of the file (a temporary written, then
// renamed over it) is one. Counting starts when the object is made.
#pragma once

#include <filesystem>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace test_support {

class FileRewrites {
public:
    explicit FileRewrites(const std::filesystem::path& file)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(file.filename().string())
    {
        if (m_fd >= 0)
            // Each rewrite creates its temporary first, so that two renames
            // in a row are never merged into one event.
            inotify_add_watch(m_fd, file.parent_path().c_str(), IN_MOVED_TO | IN_CREATE);
    }
    FileRewrites(const FileRewrites&) = delete;
    FileRewrites& operator=(const FileRewrites&) = delete;
    ~FileRewrites()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsValid() const { return m_fd >= 0; }
    // The rewrites so far.
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return m_count;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && m_name == event->name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    std::string m_name;
    int m_count = 0;
};

} // namespace test_support
