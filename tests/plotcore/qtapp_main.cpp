// The Qt application under the graph library's tests: offscreen, with the settings folder in a
// temporary directory. Not a test of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        configDir_ = std::make_unique<QTemporaryDir>();
        setenv("XDG_CONFIG_HOME", configDir_->path().toLocal8Bit().constData(), 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        configDir_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "test_plotcore";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QTemporaryDir> configDir_;
    std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

// Qt's offscreen and X platform plugins keep their screen objects past the application's end, and
// the X, GLX, Mesa and D-Bus libraries under the 3-D tests keep their connection and driver state,
// as Qt Data Visualization keeps what its renderer and off-screen rendering allocate.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:libQt5XcbQpa.so\nleak:libxcb\nleak:libX11\nleak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\nleak:libLLVM\nleak:libfontconfig\nleak:libdbus-1\nleak:libQt5DataVisualization.so\n";
}
