// The one QApplication of a test program, on the offscreen platform unless
// QT_QPA_PLATFORM names another. Test files that need Qt's widgets register
// it with RegisterQtEnvironment(); the drawing-window fixture
// (drawing_window.h) brings it along.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace test_support {

// What the program let go of with deleteLater while no event loop ran (a
// window closed from its own handler, a context menu after its use) goes when
// a test ends, as the running program's event loop lets it go; without it the
// hidden windows would stay to the end of the run.
class DeferredDeletes : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (QApplication::instance())
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletes);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QApplication> m_app;
};

// Registers the environment once per test program, whichever test file of
// the program asks first.
inline bool RegisterQtEnvironment()
{
    static const bool registered = [] {
        ::testing::AddGlobalTestEnvironment(new QtEnvironment);
        return true;
    }();
    return registered;
}

} // namespace test_support
